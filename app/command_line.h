// The window's command line, `kestrava [FOLDER]`.
#pragma once

#include <QByteArray>
#include <optional>

struct CommandLine {
    QByteArray folder;              // the folder to open, raw bytes as given; empty: none
    std::optional<int> exitStatus;  // set when the line was answered here: exit with it
};

// Reads the arguments that Qt left in `argv` (its own, such as -style, are taken out when the
// application object is made). --help and --version print their answer, a mistake prints why,
// and either sets exitStatus. The folder keeps the argument's exact bytes, UTF-8 or not.
CommandLine ReadCommandLine(int argc, const char* const* argv);
