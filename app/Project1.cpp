// The program: the application object, the main window Form1 on the folder the command line
// names, and the event loop until the window is closed.
#include <QApplication>
#include <QLocale>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Unit1.h"
#include "command_line.h"
#include "window_language.h"

namespace {

// Qt aborts when it finds no display; say plainly what to do instead.
bool HasDisplay() {
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication::setApplicationName(QStringLiteral("kestrava"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTRAVA_VERSION));
    const bool display = HasDisplay();
    // --help and --version answer without a display too.
    const std::unique_ptr<QCoreApplication> application =
        display ? std::make_unique<QApplication>(argc, argv)
                : std::make_unique<QCoreApplication>(argc, argv);
    const CommandLine line = ReadCommandLine(argc, argv);
    if (line.exitStatus) {
        return *line.exitStatus;
    }
    if (!display) {
        std::fputs(
            "kestrava: no graphical display here (DISPLAY and WAYLAND_DISPLAY are unset), so the "
            "window cannot open.\n"
            "Rename from the command line instead: kestrava-cli --help\n",
            stderr);
        return 2;
    }
    QGuiApplication::setDesktopFileName(QStringLiteral("app.kestrava.Kestrava"));
    InstallWindowLanguage(QLocale::system());
    TForm1 Form1(nullptr, line.folder);
    Form1.show();
    return QApplication::exec();
}
