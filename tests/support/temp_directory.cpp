/*
 * The constructor makes a uniquely named directory, the Add methods fill it, and the destructor
 * removes it with its contents. Failures while building or listing throw with the system's error
 * text, while the destructor ignores its own. ContentOf does not throw for a file it cannot open
 * but returns an empty string. Describe turns a set such as Names returns into one line of text.
 */
#include "temp_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kestrava::testing {
namespace {

std::string BaseDirectory() {
    // A variable that is set but empty counts as unset.
    if (const char* chosen = std::getenv("KESTRAVA_TEST_DIR"); chosen != nullptr && *chosen) {
        return chosen;
    }
    if (::access("/var/tmp", W_OK) == 0) {
        return "/var/tmp";
    }
    return std::filesystem::temp_directory_path().string();
}

void Check(bool ok, const std::string& what) {
    if (!ok) {
        throw std::runtime_error(what + ": " + std::strerror(errno));
    }
}

}  // namespace

TempDirectory::TempDirectory() {
    std::string pattern = BaseDirectory() + "/kestrava-test-XXXXXX";
    // mkdtemp replaces the X's in place, so the string must be writable, and afterwards it holds
    // the real path.
    Check(::mkdtemp(pattern.data()) != nullptr, "mkdtemp " + pattern);
    path_ = pattern;
}

TempDirectory::~TempDirectory() {
    std::error_code ignored;
    // Tests may leave entries without write permission behind; give it back first.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    // Symbolic links are removed themselves, not followed, so targets outside the directory stay.
    std::filesystem::remove_all(path_, ignored);
}

void TempDirectory::AddFile(std::string_view name) {
    AddFile(name, name);
}

void TempDirectory::AddFile(std::string_view name, std::string_view content) {
    const std::string path = PathOf(name);
    // O_EXCL makes a name that is already taken an error, so a fixture cannot overwrite an earlier
    // one or write through a symlink.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    Check(fd >= 0, "create " + path);
    const bool written =
        ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    ::close(fd);
    Check(written, "write " + path);
}

void TempDirectory::AddDirectory(std::string_view name) {
    const std::string path = PathOf(name);
    Check(::mkdir(path.c_str(), 0755) == 0, "mkdir " + path);
}

void TempDirectory::AddSymlink(std::string_view name, std::string_view target) {
    const std::string path = PathOf(name);
    Check(::symlink(std::string(target).c_str(), path.c_str()) == 0, "symlink " + path);
}

std::set<std::string> TempDirectory::Names() const {
    std::set<std::string> names;
    DIR* dir = ::opendir(path_.c_str());
    Check(dir != nullptr, "opendir " + path_);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace(name);
        }
    }
    ::closedir(dir);
    return names;
}

std::string TempDirectory::ContentOf(std::string_view name) const {
    std::ifstream file(PathOf(name), std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

std::string Describe(const std::set<std::string>& names) {
    std::string text = "{";
    for (const std::string& name : names) {
        if (text.size() > 1) {
            text += ", ";
        }
        // Taken as unsigned, since a signed char would turn 0xC3 into a negative number and the
        // format would print FFFFFFC3. The UTF-8 bytes of é come out as \xC3\xA9.
        for (const unsigned char c : name) {
            if (c >= 0x20 && c < 0x7f) {
                text += static_cast<char>(c);
            } else {
                // Room for the backslash, the x, two digits and the closing NUL.
                char escaped[5];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
                text += escaped;
            }
        }
    }
    return text + "}";
}

}  // namespace kestrava::testing
