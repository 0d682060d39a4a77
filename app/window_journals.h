// The window's side of its runs' journals: one is written before each run (the user decides
// when none can be), forgotten when the run renamed nothing, and read to put names back, with
// the boxes that go with each step.
#pragma once

#include <QCoreApplication>
#include <QMessageBox>
#include <cstddef>
#include <functional>
#include <string>

#include "journal/journal.h"
#include "journal/journal_store.h"
#include "platform/file_system.h"

class WindowJournals {
    Q_DECLARE_TR_FUNCTIONS(WindowJournals)

public:
    using BoxPresenter = std::function<void(QMessageBox& box)>;

    // Journals go to `storeDirectory`; each box is shown through `present`, which must outlive
    // this object.
    WindowJournals(std::string storeDirectory, const BoxPresenter& present)
        : store_(std::move(storeDirectory)), present_(present) {}

    // Writes the start of the journal of a run over `directory` into `writer`, through `fs`,
    // and names it in `path`. Where no journal can be written, asks whether to rename without a way
    // back (default no) and leaves `path` empty. False: do not rename.
    bool Begin(const QByteArray& directory, kestrava::FileSystem& fs,
               kestrava::JournalWriter& writer, std::string& path);
    // The run is over, having renamed `renamed` entries: the journal of a run that renamed
    // nothing is removed and `path` cleared.
    void End(std::size_t renamed, std::string& path);

    // Puts back the names the journal at `path` records, through `fs`, marks its run undone and
    // says what came back and what did not, or why the journal was refused.
    void Undo(const std::string& path, kestrava::FileSystem& fs);
    // Offers to undo the newest run not undone yet (or says there is none) and does so when the
    // user agrees. True when an undo was done.
    bool UndoNewest(kestrava::FileSystem& fs);

    // Shows `box` and tells whether `button` was the one pressed.
    bool Asked(QMessageBox& box, const QAbstractButton* button) const;

private:
    // Reads the journal at `path`, or says why it is refused. The journal is read once per undo.
    bool Read(const std::string& path, kestrava::Journal& journal);
    void Undo(const std::string& path, const kestrava::Journal& journal, kestrava::FileSystem& fs);

    kestrava::JournalStore store_;
    const BoxPresenter& present_;
    bool shareExplained_ = false;  // an undo's box has said how a share's files were known
};
