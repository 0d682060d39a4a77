/*
 * Turns a path or dropped items from outside the window into a folder, keeping names as bytes
 * throughout. FolderOf reports a failure along with the path it had reached, while DroppedFolder
 * passes over items it cannot use.
 */
#include "handed_folder.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/file_system.h"
#include "platform/file_types.h"

namespace {

std::filesystem::path PathOf(const QByteArray& bytes) {
    return std::filesystem::path(bytes.toStdString());
}

QByteArray BytesOf(const std::filesystem::path& path) {
    return QByteArray::fromStdString(path.native());
}

bool IsAudioFile(const std::filesystem::path& path) {
    const std::string name = path.filename().native();
    for (std::string_view mask : kestrava::MasksOf(kestrava::FileType::AllAudio)) {
        if (kestrava::MaskAccepts(mask, name)) {
            return true;
        }
    }
    return false;
}

}  // namespace

HandedFolder FolderOf(const QByteArray& path) {
    if (path.isEmpty()) {
        // An empty path names nothing, so it is answered as one that does not exist.
        return {path, ENOENT};
    }
    std::error_code error;
    std::filesystem::path folder = std::filesystem::absolute(PathOf(path), error);
    if (error) {
        return {path, error.value()};
    }
    const std::filesystem::file_status status = std::filesystem::status(folder, error);
    if (error) {
        // A missing path ends here with itself as the folder, not its parent.
        return {BytesOf(folder), error.value()};
    }
    if (!std::filesystem::is_directory(status)) {
        folder = folder.parent_path();
    }
    int handle = -1;
    // Looking a folder up does not take the right to read it, so only opening it shows whether it
    // can be listed.
    const int opened = kestrava::SystemFileSystem().OpenDirectory(folder.native(), handle);
    if (opened == 0) {
        kestrava::SystemFileSystem().CloseDirectory(handle);
    }
    return {BytesOf(folder), opened};
}

QByteArray DroppedFolder(const QList<QUrl>& urls) {
    // The first usable item wins: notes.txt, /m/a.mp3 and the folder /n give /m.
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) {
            continue;
        }
        // The path as the bytes the file manager encoded: decoding it to text would lose the
        // bytes of a name that is not UTF-8.
        const std::filesystem::path path =
            PathOf(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
        std::error_code error;
        const std::filesystem::file_status status = std::filesystem::status(path, error);
        // A failed lookup leaves a status that is neither a directory nor a regular file, so the
        // item is skipped without checking `error`.
        if (std::filesystem::is_directory(status)) {
            return BytesOf(path);
        }
        if (std::filesystem::is_regular_file(status) && IsAudioFile(path)) {
            return BytesOf(path.parent_path());
        }
    }
    return {};
}
