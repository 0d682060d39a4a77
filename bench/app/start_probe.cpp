// Starts as the program does, in the current directory, and ends as soon as the window is on
// screen with its first count: startup.sh times it from outside. "count" instead only counts
// the current directory's mp3 files, as the window's first count does, and "list" only lists its
// subdirectories, as the directory list does, for comparison. "open FOLDER" starts on FOLDER, as
// `kestrava FOLDER` does.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "Unit1.h"
#include "platform/directory_search.h"
#include "platform/file_types.h"
#include "platform/subdirectories.h"

int main(int argc, char* argv[]) {
    if (argc > 1 && std::string_view(argv[1]) == "count") {
        const std::string directory = std::filesystem::current_path().native();
        std::printf("%zu\n", kestrava::CountMatchingFiles(
                                 kestrava::SystemFileSystem(), kestrava::DirectoryPath(directory),
                                 kestrava::MasksOf(kestrava::FileType::Mp3))
                                 .count);
        return 0;
    }
    if (argc > 1 && std::string_view(argv[1]) == "list") {
        const std::string directory = std::filesystem::current_path().native();
        std::printf(
            "%zu\n",
            kestrava::ListSubdirectories(kestrava::SystemFileSystem(), directory).names.size());
        return 0;
    }
    const QByteArray folder =
        argc > 2 && std::string_view(argv[1]) == "open" ? QByteArray(argv[2]) : QByteArray();
    QApplication application(argc, argv);
    TForm1 form(nullptr, folder);
    form.show();
    QElapsedTimer waiting;
    waiting.start();
    while (!(form.windowHandle() && form.windowHandle()->isExposed()) &&
           waiting.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QCoreApplication::processEvents();  // the first paint
    std::printf("%s\n", qPrintable(form.Label2->text()));
    std::fflush(stdout);
    // What is timed ends here: the process does not wait for the teardown, nor for a sort of a
    // big directory's subdirectories that may still be running on another thread.
    std::_Exit(form.windowHandle()->isExposed() ? 0 : 1);
}
