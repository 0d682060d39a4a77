// Writes a run's journal as it goes, in the format journal.h describes (its latest version):
// each batch of renames on disk before the first of them, and each fallback's step before it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/no_replace_rename.h"
#include "run/run_observer.h"

namespace kestrava {

class JournalWriter;

// One folder's share of a journal: its plans, the rename at hand and its fallbacks' steps, each
// line written with the folder it is about. Parts of several folders may write at once, each
// from one caller at a time; their lines are whole and in order. A reservation's announcement
// and its placeholder come with no other line about their folder between them, since the part's
// caller makes one rename's steps at a time (undo takes a later line about the folder for the
// announcement given up). The writer must outlive its parts.
class JournalPart final : public FallbackLog {
public:
    // `folder`: relative to the journal's directory, names joined by '/', "" for the directory.
    JournalPart(JournalWriter& writer, std::string folder);
    ~JournalPart() override;
    JournalPart(const JournalPart&) = delete;
    JournalPart& operator=(const JournalPart&) = delete;

    // As JournalWriter::Append, Renaming and Renamed, for this folder.
    int Append(FileSystem& fs, int handle, std::span<const PlannedRename> plan);
    void Renaming(std::size_t planned);
    void Renamed(std::size_t planned);

    int Reserving(std::string_view name) override;
    int Reserved(std::string_view name, const FileIdentity& placeholder) override;
    int Linking(std::string_view name) override;
    int Linked(std::string_view name) override;

private:
    // Holds the journal for one call.
    std::unique_lock<std::mutex> Hold();
    // The rename line of the rename at hand, for a line about it ("reserving 12 ").
    std::string AboutRenameAtHand(std::string_view tag) const;
    // A "linking" or "linked" line about the rename at hand, written without a flush.
    int WriteLinkStep(std::string_view tag);
    // Writes `line` (ending in '\n') about this folder and flushes it to disk.
    int WriteDurably(std::string_view line);

    JournalWriter& writer_;
    std::string folder_;
    std::uint64_t volume_ = 0;
    std::vector<std::uint64_t> planned_;  // the last plan's rename lines; kNoLine where none
    std::uint64_t renaming_;              // the rename line of the rename at hand
};

class JournalWriter final : public FallbackLog {
public:
    JournalWriter();
    ~JournalWriter() override;
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    // Creates the file at `path` through `fs` (never replacing an existing one), records
    // `directory` and flushes the file and the directory that holds it to disk. Returns 0 or
    // errno. Every later write goes through `fs` too, which must outlive those writes.
    int Create(FileSystem& fs, const std::string& path, const std::string& directory);

    // Records each planned rename with the identity of the entry it applies to (none for an
    // entry that is gone), then flushes the file to disk. Returns 0 or errno. Once a write has
    // failed, every later one fails with the same errno: the file may end in a line cut short,
    // and a line appended after it would leave a damaged line in the middle, which makes the
    // whole journal unreadable.
    int Append(FileSystem& fs, int handle, std::span<const PlannedRename> plan);

    // The folder, relative to the journal's directory, whose plan the next Append records;
    // written with that plan.
    void EnterFolder(std::string_view path);

    // The rename at `planned` in the last Append's plan is asked for next: what the fallbacks
    // record until the next call is about it.
    void Renaming(std::size_t planned);
    // Notes that the rename at `planned` in the last Append's plan was made; written with the
    // next line that is written.
    void Renamed(std::size_t planned);

    // The last resort's intent to reserve `name`, and the placeholder it then made, for the
    // rename at hand: each flushed to disk before the name is taken and before anything is
    // renamed onto it. The link fallback's intent, and its link once made, each written before
    // the next step. Fail as Append does.
    int Reserving(std::string_view name) override;
    int Reserved(std::string_view name, const FileIdentity& placeholder) override;
    int Linking(std::string_view name) override;
    int Linked(std::string_view name) override;

    // Records that the run ended, so that a rename without its "done" line is known not made.
    int Finish();

    // The journal file's own device and inode, once created: a run in the directory that holds
    // it must not rename it.
    const FileIdentity& identity() const { return identity_; }

    // Parts of the journal for folders written at once (JournalPart) write through the writer;
    // what they write is kept whole and in order.

private:
    friend class JournalPart;

    // Writes the "done" lines held back, then a "folder" line where the lines are about another
    // folder than the last ones, then `lines` (each ending in '\n'), each with its checksum;
    // FlushUpTo takes them to disk. The caller holds `mutex_`.
    int Write(std::string_view folder, std::string_view lines);
    // Appends `lines` (each ending in '\n') to `out`, each with its checksum as the next line.
    void AppendLines(std::string& out, std::string_view lines);
    // The "folder" line to `folder` where the last lines are about another, into `out`.
    void AppendFolderLine(std::string& out, std::string_view folder);
    // Writes lines that carry their checksums already. The caller holds `mutex_`.
    int WriteChecked(std::string_view checked);
    // Flushes the journal to disk up to the write `written` (`writes_` after it), unless a
    // flush that began after that write has done it already: writers that wait for the disk at
    // once share one flush. Called without `mutex_` held. Fails as Append does.
    int FlushUpTo(std::uint64_t written);

    std::mutex mutex_;          // the file and the counts below, for parts writing at once
    std::mutex flushMutex_;     // one flush at a time; taken before `mutex_`, never after
    FileSystem* fs_ = nullptr;  // where the journal is written
    int fd_ = -1;
    int appendError_ = 0;
    FileIdentity identity_;
    std::uint64_t lines_ = 0;        // lines written so far, the header included
    std::uint64_t renameLines_ = 0;  // rename lines written so far
    std::uint64_t writes_ = 0;       // writes made so far
    std::uint64_t flushed_ = 0;      // writes known to be on disk
    std::string done_;               // "done" lines not yet written
    std::string written_;            // the folder the journal's last lines are about
    // The part the calls above write for: the folder EnterFolder named.
    std::unique_ptr<JournalPart> current_;
};

}  // namespace kestrava
