// A real temporary directory built from a list of names, removed again at the end of a test.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace kestrava::testing {

class TempDirectory {
public:
    // Made under $KESTRAVA_TEST_DIR when set, else under /var/tmp (disk-backed, unlike a tmpfs
    // /tmp), else under the system's temporary directory.
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::string& path() const { return path_; }
    std::string PathOf(std::string_view name) const { return path_ + "/" + std::string(name); }

    // A regular file whose content is its own name, unless given.
    void AddFile(std::string_view name);
    void AddFile(std::string_view name, std::string_view content);
    void AddDirectory(std::string_view name);
    void AddSymlink(std::string_view name, std::string_view target);

    // The names the directory holds now, "." and ".." left out.
    std::set<std::string> Names() const;
    std::string ContentOf(std::string_view name) const;

private:
    std::string path_;
};

// "a", "b" -> "{a, b}" with bytes outside printable ASCII as \xNN, for readable failures.
std::string Describe(const std::set<std::string>& names);

}  // namespace kestrava::testing
