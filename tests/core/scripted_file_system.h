// An in-memory directory whose platform calls can be told to fail, for reaching every branch of
// the no-replace rename and of the run without privileges. It logs every call it receives and
// notes any replacing rename that lands on an existing entry.
#pragma once

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "memory_file_system.h"

namespace kestrava::testing {

enum class Call { Open, List, RenameNoReplace, Link, Unlink, RenameReplacing, Stat };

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

    // Every call as "renameat2 a b", "link a b", "unlink a", "rename a b", "stat a", "list".
    const std::vector<std::string>& calls() const { return calls_; }
    // Names that a replacing rename landed on while they existed.
    const std::vector<std::string>& replaced() const { return replaced_; }

    int OpenDirectory(const std::string& path, int& handle) override {
        if (const Fault* fault = Find(Call::Open, path)) {
            return fault->error;
        }
        return MemoryFileSystem::OpenDirectory(path, handle);
    }

    // A List fault yields the first entry, then stops with its error, as a read cut short.
    int ListEntries(int handle, const EntryVisitor& visit) override {
        calls_.push_back("list");
        if (const Fault* fault = Find(Call::List, "")) {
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
            if (Contains(to)) {
                replaced_.emplace_back(to);
            }
            return MemoryFileSystem::RenameReplacing(handle, from, to);
        });
    }

    int Stat(int handle, const char* name, FileIdentity& identity) override {
        Log("stat", name);
        const Fault* fault = Find(Call::Stat, name);
        if (fault == nullptr) {
            return MemoryFileSystem::Stat(handle, name, identity);
        }
        if (fault->effect == Effect::AppearAfter) {
            AddFile(name);
        }
        return fault->error;
    }

private:
    const Fault* Find(Call call, std::string_view name) const {
        for (const Fault& fault : faults_) {
            if (fault.call == call && (fault.name.empty() || fault.name == name)) {
                return &fault;
            }
        }
        return nullptr;
    }

    template <typename Perform>
    int Answer(Call call, std::string_view name, Perform perform) {
        const Fault* fault = Find(call, name);
        if (fault == nullptr) {
            return perform();
        }
        if (fault->effect == Effect::PerformThenFail) {
            perform();
        }
        return fault->error;
    }

    void Log(std::string_view what, std::string_view a, std::string_view b = {}) {
        std::string line(what);
        line.append(" ").append(a);
        if (!b.empty()) {
            line.append(" ").append(b);
        }
        calls_.push_back(std::move(line));
    }

    std::vector<Fault> faults_;
    std::vector<std::string> calls_;
    std::vector<std::string> replaced_;
};

}  // namespace kestrava::testing
