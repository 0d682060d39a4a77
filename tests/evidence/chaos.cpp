#include "chaos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string_view>
#include <thread>

#include "platform/file_types.h"
#include "run/batch_rename.h"

namespace kestrava::testing {
namespace {

std::string OriginalName(std::size_t i) {
    // Every tenth title repeats the one before it, so the run meets collisions of its own too.
    const std::size_t title = i % 10 == 1 ? i - 1 : i;
    return std::to_string(10000 + i).substr(1) + " - Track " + std::to_string(title) + ".mp3";
}

// The name the run gives original `i` (when it wins its collision).
std::string CleanedName(std::size_t i) {
    return "Track " + std::to_string(i) + ".mp3";
}

// Long enough that a torn or mixed-up file cannot pass for another one.
std::string Content(std::string_view who, std::size_t i) {
    std::string content;
    for (int line = 0; line < 8; ++line) {
        content +=
            std::string(who) + " " + std::to_string(i) + " line " + std::to_string(line) + "\n";
    }
    return content;
}

bool Create(const std::string& path, const std::string& content) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    const bool written =
        ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    ::close(fd);
    return written;
}

std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The other program: works on the directory by name only, as any program would, and never
// replaces anything itself (its renames refuse to, like ours). It records only what it
// certainly did.
struct OtherParty {
    OtherParty(std::string directory, bool renameOriginals, std::size_t originals,
               std::atomic<bool>& stop)
        : directory(std::move(directory)),
          renameOriginals(renameOriginals),
          originals(originals),
          stop(stop) {}

    std::string directory;
    bool renameOriginals;
    std::size_t originals;
    std::atomic<bool>& stop;

    std::set<std::size_t> deletedOriginals;
    std::map<std::size_t, std::string> created;  // intruder number -> content, while it lives
    std::size_t operations = 0;

    void operator()() {
        std::mt19937 random(12345);
        std::map<std::size_t, std::string> names;  // intruder number -> its name now
        std::size_t next = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            const std::size_t i = random() % originals;
            ++operations;
            switch (random() % 6) {
                case 0:
                case 1: {  // take the name that the run is about to give an original
                    const std::string name = CleanedName(i);
                    if (Create(directory + "/" + name, Content("intruder", next))) {
                        created[next] = Content("intruder", next);
                        names[next] = name;
                    }
                    ++next;
                    break;
                }
                case 2: {  // a new file with clutter, which the run may or may not meet
                    const std::string name = "00 - New " + std::to_string(next) + ".mp3";
                    if (Create(directory + "/" + name, Content("intruder", next))) {
                        created[next] = Content("intruder", next);
                        names[next] = name;
                    }
                    ++next;
                    break;
                }
                case 3: {  // delete an original under its old name
                    if (::unlink((directory + "/" + OriginalName(i)).c_str()) == 0) {
                        deletedOriginals.insert(i);
                    }
                    break;
                }
                case 4: {  // delete or move one of its own files, under the name it gave it
                    if (names.empty()) {
                        break;
                    }
                    auto mine = names.begin();
                    std::advance(mine, random() % names.size());
                    const std::string path = directory + "/" + mine->second;
                    if (random() % 2 == 0) {
                        if (::unlink(path.c_str()) == 0) {
                            created.erase(mine->first);
                        }
                    } else {
                        const std::string moved = "Moved " + std::to_string(mine->first) + ".mp3";
                        ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD,
                                    (directory + "/" + moved).c_str(), RENAME_NOREPLACE);
                    }
                    names.erase(mine);
                    break;
                }
                case 5: {  // move an original out of the run's way, under its old name
                    if (renameOriginals) {
                        const std::string moved = "Moved original " + std::to_string(i) + ".mp3";
                        ::renameat2(AT_FDCWD, (directory + "/" + OriginalName(i)).c_str(), AT_FDCWD,
                                    (directory + "/" + moved).c_str(), RENAME_NOREPLACE);
                    }
                    break;
                }
            }
        }
    }
};

}  // namespace

ChaosResult RenameUnderChaos(const std::string& directory, const ChaosOptions& options) {
    ChaosResult result;
    for (std::size_t i = 0; i < options.files; ++i) {
        if (!Create(directory + "/" + OriginalName(i), Content("original", i))) {
            result.problems.push_back("could not create " + OriginalName(i));
            return result;
        }
    }

    std::atomic<bool> stop{false};
    OtherParty other{directory, options.renameOriginals, options.files, stop};
    const auto start = std::chrono::steady_clock::now();
    std::thread otherThread(std::ref(other));
    RunObserver observer;
    const RunReport report = RenameBatch(SystemFileSystem(), DirectoryPath(directory),
                                         MasksOf(FileType::Mp3), RunChoices{}, observer);
    stop = true;
    otherThread.join();
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    result.met = report.size();
    result.renamed = report.renamed();
    result.otherPartyOperations = other.operations;
    std::set<std::string> metNames;
    for (std::size_t i = 0; i < report.size(); ++i) {
        if (!metNames.emplace(report[i].name).second) {
            result.problems.push_back("met twice: " + std::string(report[i].name));
        }
        result.targetExists += report[i].reason == Reason::TargetExists ? 1 : 0;
        result.systemErrors += report[i].reason == Reason::SystemError ? 1 : 0;
    }

    // Account for every file by its content.
    std::map<std::string, std::size_t> found;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        ++found[Read(entry.path())];
    }
    auto take = [&](const std::string& content, bool mayBeGone, const std::string& what) {
        const auto it = found.find(content);
        const std::size_t count = it == found.end() ? 0 : it->second;
        if (count > 1) {
            result.problems.push_back(what + " is there " + std::to_string(count) + " times");
        } else if (count == 0 && !mayBeGone) {
            result.problems.push_back(what + " is lost");
        }
        if (it != found.end()) {
            found.erase(it);
        }
    };
    for (std::size_t i = 0; i < options.files; ++i) {
        // An original the other party deleted under its old name may yet live on under its new
        // one (with the link fallback both names exist for a moment).
        take(Content("original", i), other.deletedOriginals.count(i) != 0,
             "original " + std::to_string(i));
    }
    for (const auto& [number, content] : other.created) {
        take(content, false, "the other party's file " + std::to_string(number));
    }
    for (const auto& [content, count] : found) {
        // What is left can only be a file the other party deleted under one name while the
        // link fallback had given it a second; anything else is a changed file.
        if (content.rfind("intruder ", 0) != 0) {
            result.problems.push_back("unexpected content: " + content.substr(0, 40));
        } else if (count > 1) {
            result.problems.push_back("a deleted file is there " + std::to_string(count) +
                                      " times");
        }
    }
    return result;
}

}  // namespace kestrava::testing
