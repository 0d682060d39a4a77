// The program: the application object, the main window Form1, and the event loop until the
// window is closed.
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>

#include "Unit1.h"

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
    if (!HasDisplay()) {
        std::fputs(
            "kestrava: no graphical display here (DISPLAY and WAYLAND_DISPLAY are unset), so the "
            "window cannot open.\n"
            "Rename from the command line instead: kestrava-cli --help\n",
            stderr);
        return 2;
    }
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("app.kestrava.Kestrava"));
    // The window speaks Russian; so do Qt's own buttons ("Show Details...") where installed.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_ru"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtTexts);
    }
    TForm1 Form1;
    Form1.show();
    return QApplication::exec();
}
