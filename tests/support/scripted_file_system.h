// An in-memory directory whose platform calls can be told to fail, for reaching every branch of
// the no-replace rename and of the run without privileges. It logs every call it receives and
// notes any replacing rename that lands on an existing entry other than an empty placeholder
// that the caller itself created.
#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/memory_file_system.h"

namespace kestrava::testing {

enum class Call {
    Open,
    List,
    RenameNoReplace,
    Link,
    Unlink,
    RenameReplacing,
    Stat,
    CreateExclusive,
    RemoveDirectory,
};

// What a scripted failure does besides returning its error.
enum class Effect {
    None,             // nothing changes
    PerformThenFail,  // the call takes effect, then still answers with the error
    AppearAfter,      // (Stat) an entry with the asked name appears right after the answer
};

struct Fault {
    Call call;
    std::string name;  // the call's first name; empty: any name
    int error;
    Effect effect = Effect::None;
};

class ScriptedFileSystem : public MemoryFileSystem {
public:
    explicit ScriptedFileSystem(std::vector<Fault> faults = {}) : faults_(std::move(faults)) {}

    void AddFault(Fault fault) { faults_.push_back(std::move(fault)); }

    // Another program's doing, run before each call (given as it is logged) is answered.
    using Meddler = std::function<void(ScriptedFileSystem& fs, const std::string& call)>;
    void MeddleBeforeEachCall(Meddler meddler) { meddler_ = std::move(meddler); }
    // Another program writes into the file `name` (it must exist).
    void WriteInto(const std::string& name) { Find(name)->size += 1; }

    // Every call as "renameat2 a b", "link a b", "unlink a", "rename a b", "stat a", "list",
    // "create a", "mkdir a", "rmdir a".
    const std::vector<std::string>& calls() const { return calls_; }
    // Names that a replacing rename landed on while they existed.
    const std::vector<std::string>& replaced() const { return replaced_; }

    int OpenDirectory(const std::string& path, int& handle) override {
        if (const Fault* fault = FindFault(Call::Open, path)) {
            return fault->error;
        }
        return MemoryFileSystem::OpenDirectory(path, handle);
    }

    // A List fault yields the first entry, then stops with its error, as a read cut short.
    int ListEntries(int handle, const EntryVisitor& visit) override {
        Log("list");
        if (const Fault* fault = FindFault(Call::List, "")) {
            if (!entries().empty()) {
                visit(entries().begin()->first);
            }
            return fault->error;
        }
        return MemoryFileSystem::ListEntries(handle, visit);
    }

    int RenameNoReplace(int handle, const char* from, const char* to) override {
        Log("renameat2", from, to);
        return Answer(Call::RenameNoReplace, from,
                      [&] { return MemoryFileSystem::RenameNoReplace(handle, from, to); });
    }

    int Link(int handle, const char* from, const char* to) override {
        Log("link", from, to);
        return Answer(Call::Link, from, [&] { return MemoryFileSystem::Link(handle, from, to); });
    }

    int Unlink(int handle, const char* name) override {
        Log("unlink", name);
        return Answer(Call::Unlink, name, [&] { return MemoryFileSystem::Unlink(handle, name); });
    }

    int RenameReplacing(int handle, const char* from, const char* to) override {
        Log("rename", from, to);
        return Answer(Call::RenameReplacing, from, [&] {
            const FileIdentity* target = Find(to);
            if (target != nullptr && (reserved_.count(target->inode) == 0 ||
                                      (!target->is_directory && target->size != 0))) {
                replaced_.emplace_back(to);
            }
            return MemoryFileSystem::RenameReplacing(handle, from, to);
        });
    }

    int Stat(int handle, const char* name, FileIdentity& identity) override {
        Log("stat", name);
        const Fault* fault = FindFault(Call::Stat, name);
        if (fault == nullptr) {
            return MemoryFileSystem::Stat(handle, name, identity);
        }
        if (fault->effect == Effect::AppearAfter) {
            AddFile(name);
        }
        return fault->error;
    }

    int CreateExclusive(int handle, const char* name, bool directory) override {
        Log(directory ? "mkdir" : "create", name);
        return Answer(Call::CreateExclusive, name, [&] {
            const int error = MemoryFileSystem::CreateExclusive(handle, name, directory);
            if (error == 0) {
                reserved_.insert(Find(name)->inode);
            }
            return error;
        });
    }

    int RemoveDirectory(int handle, const char* name) override {
        Log("rmdir", name);
        return Answer(Call::RemoveDirectory, name,
                      [&] { return MemoryFileSystem::RemoveDirectory(handle, name); });
    }

private:
    const Fault* FindFault(Call call, std::string_view name) const {
        for (const Fault& fault : faults_) {
            if (fault.call == call && (fault.name.empty() || fault.name == name)) {
                return &fault;
            }
        }
        return nullptr;
    }

    template <typename Perform>
    int Answer(Call call, std::string_view name, Perform perform) {
        const Fault* fault = FindFault(call, name);
        if (fault == nullptr) {
            return perform();
        }
        if (fault->effect == Effect::PerformThenFail) {
            perform();
        }
        return fault->error;
    }

    void Log(std::string_view what, std::string_view a = {}, std::string_view b = {}) {
        std::string line(what);
        if (!a.empty()) {
            line.append(" ").append(a);
        }
        if (!b.empty()) {
            line.append(" ").append(b);
        }
        if (meddler_) {
            meddler_(*this, line);
        }
        calls_.push_back(std::move(line));
    }

    std::vector<Fault> faults_;
    std::vector<std::string> calls_;
    std::vector<std::string> replaced_;
    std::set<ino_t> reserved_;  // inodes of the placeholders the caller created
    Meddler meddler_;
};

// Names to sizes (a folder's: the largest number): what a user sees of a directory in memory.
inline std::map<std::string, std::uint64_t> Contents(const MemoryFileSystem& fs) {
    std::map<std::string, std::uint64_t> contents;
    for (const auto& [name, identity] : fs.entries()) {
        contents[name] = identity.is_directory ? ~std::uint64_t{0} : identity.size;
    }
    return contents;
}

// The names a directory in memory holds, sorted.
inline std::set<std::string> NamesOf(const MemoryFileSystem& fs) {
    std::set<std::string> names;
    for (const auto& entry : fs.entries()) {
        names.insert(entry.first);
    }
    return names;
}

}  // namespace kestrava::testing
