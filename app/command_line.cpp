/*
 * Turns the program's arguments into either a folder to open or a status to exit with, writing any
 * answer itself. The arguments go two ways: decoded to text for the Qt parser, which judges them,
 * and as raw bytes into a list from which the folder is taken, because decoding can lose bytes.
 * The checks run in a fixed order, so a line with both --help and two folders prints the help.
 */
#include "command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <cstring>

#include "decoded_name.h"

namespace {

void Print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

}  // namespace

CommandLine ReadCommandLine(int argc, const char* const* argv) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Strips track numbers from the names of the audio files in a folder.\n"
        "Opens the window on FOLDER (a file stands for its folder), or else on the folder it "
        "was started from."));
    // Qt's own help option would add --help-all, which only QCommandLineParser::process() answers.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays this help."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FOLDER"), QStringLiteral("The folder to open."),
                                 QStringLiteral("[FOLDER]"));

    QStringList arguments;
    // Every argument the folder could be, in order: all but the first "--", which only ends the
    // options. Any option makes the program exit, so what remains once none is set is these.
    QList<QByteArray> candidates;
    bool optionsEnded = false;
    for (int index = 0; index < argc; ++index) {
        arguments << Decoded(QByteArray(argv[index]));
        // Index 0 is the program's name, never a folder. In `kestrava -- --` the first "--" ends
        // the options and the second is a candidate.
        if (index > 0 && (optionsEnded || std::strcmp(argv[index], "--") != 0)) {
            candidates << QByteArray(argv[index]);
        } else if (index > 0) {
            optionsEnded = true;
        }
    }

    if (!parser.parse(arguments)) {
        Print(stderr,
              QStringLiteral("kestrava: %1\nTry 'kestrava --help'.\n").arg(parser.errorText()));
        // Status 2 marks a line that could not be used, 0 one that was answered.
        return {{}, 2};
    }
    if (parser.isSet(help)) {
        Print(stdout, parser.helpText());
        return {{}, 0};
    }
    if (parser.isSet(version)) {
        Print(stdout, QStringLiteral("kestrava %1\n").arg(QCoreApplication::applicationVersion()));
        return {{}, 0};
    }
    if (parser.positionalArguments().size() > 1) {
        Print(stderr,
              QStringLiteral("kestrava: one folder at most, %1 given.\nTry 'kestrava --help'.\n")
                  .arg(parser.positionalArguments().size()));
        return {{}, 2};
    }
    // With no argument left, value(0) gives an empty array, which stands for no folder.
    return {candidates.value(0), std::nullopt};
}
