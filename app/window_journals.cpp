/*
 * Carries a run's journal through its life and talks to the user at each step. Begin opens it
 * before a run, End discards it if nothing was renamed, and the Undo methods read it, put the
 * names back and report. The store decides where journals lie and which is newest; undo_message
 * supplies most of the words. Every box goes through present_, and Asked reads the answer from the
 * box afterwards.
 */
#include "window_journals.h"

#include <QPushButton>

#include "closing_message.h"
#include "decoded_name.h"
#include "journal/undo.h"
#include "undo_message.h"

namespace {

// A box that says what happened, its text plain (names may hold markup).
void Fill(QMessageBox& box, const ClosingMessage& message) {
    box.setIcon(message.icon);
    box.setWindowTitle(message.title);
    box.setTextFormat(Qt::PlainText);
    box.setText(message.text);
    // Empty details leave the box without a details button. No buttons are added here; Qt gives a
    // box that has none an OK button.
    box.setDetailedText(message.details);
    box.setWindowModality(Qt::ApplicationModal);
}

}  // namespace

// True means the run may go ahead, either with a journal or because the user accepted doing
// without one.
bool WindowJournals::Begin(const QByteArray& directory, kestrava::FileSystem& fs,
                           kestrava::JournalWriter& writer, std::string& path) {
    const int error = store_.Begin(directory.toStdString(), fs, writer, path);
    if (error == 0) {
        return true;
    }
    QMessageBox question;
    Fill(question,
         {QMessageBox::Warning,
          tr("Warning"),
          tr("Не удалось записать журнал в папку %1: %2.\n\nБез журнала прежние имена "
             "нельзя будет вернуть. Переименовать без возможности вернуть имена?")
              .arg(Decoded(QByteArray::fromStdString(store_.directory())), SystemErrorText(error)),
          {}});
    QPushButton* anyway =
        question.addButton(tr("Переименовать без журнала"), QMessageBox::AcceptRole);
    QPushButton* no = question.addButton(tr("Не переименовывать"), QMessageBox::RejectRole);
    // Both Enter and Escape lead to the refusal, so renaming without a way back takes a deliberate
    // choice.
    question.setDefaultButton(no);
    question.setEscapeButton(no);
    return Asked(question, anyway);
}

void WindowJournals::End(std::size_t renamed, std::string& path) {
    // An empty path means the run had no journal, so there is nothing to remove.
    if (!path.empty() && renamed == 0) {
        // Nothing to put back: the journal would only hide older runs from Ctrl+Z.
        store_.Remove(path);
        path.clear();
    }
}

void WindowJournals::Undo(const std::string& path, kestrava::FileSystem& fs) {
    kestrava::Journal journal;
    if (Read(path, journal)) {
        Undo(path, journal, fs);
    }
}

bool WindowJournals::Read(const std::string& path, kestrava::Journal& journal) {
    const kestrava::JournalReadResult read = kestrava::ReadJournal(path, journal);
    if (read.problem == kestrava::JournalProblem::None) {
        return true;
    }
    QMessageBox box;
    Fill(box, DescribeRefusedJournal(path, read));
    present_(box);
    return false;
}

void WindowJournals::Undo(const std::string& path, const kestrava::Journal& journal,
                          kestrava::FileSystem& fs) {
    const kestrava::UndoReport report = kestrava::UndoJournal(fs, journal);
    // A directory that could not be opened saw no change: its run may be undone later.
    if (report.directoryError == 0) {
        // Marked even if some names could not be put back, and before the box is shown.
        store_.MarkUndone(path);
    }
    QMessageBox box;
    // How a share's files were known is said once, not after every undo.
    Fill(box, DescribeUndo(report, journal, !shareExplained_));
    // Set only after the message is built, so that the first such undo still carries the
    // explanation.
    shareExplained_ = shareExplained_ || (report.volumeUnknown && !report.results.empty());
    present_(box);
}

// False covers three endings: nothing to undo, a refused journal, and a user who declined. True
// means the undo ran, not that every name came back.
bool WindowJournals::UndoNewest(kestrava::FileSystem& fs) {
    const std::string path = store_.NewestNotUndone();
    QMessageBox box;
    if (path.empty()) {
        Fill(box, {QMessageBox::Information,
                   tr("Information"),
                   tr("Отменять нечего: переименований, которые можно отменить, нет."),
                   {}});
        present_(box);
        return false;
    }
    kestrava::Journal journal;
    if (!Read(path, journal)) {
        return false;
    }
    Fill(box, {QMessageBox::Question, tr("Вернуть имена"), DescribeStoredRun(path, journal), {}});
    QPushButton* undo = box.addButton(tr("Вернуть имена"), QMessageBox::AcceptRole);
    box.setEscapeButton(box.addButton(tr("Отмена"), QMessageBox::RejectRole));
    box.setDefaultButton(undo);
    if (!Asked(box, undo)) {
        return false;
    }
    // Passes on the journal already read, so what is undone is what the question described.
    Undo(path, journal, fs);
    return true;
}

bool WindowJournals::Asked(QMessageBox& box, const QAbstractButton* button) const {
    present_(box);
    // clickedButton() is null when no button was pressed; the null test keeps a null button from
    // matching that.
    return button != nullptr && box.clickedButton() == button;
}
