// The window's runs: started from the start button or the preview on a thread of their own,
// stopped from the start button, Esc or the window's close button, closed with their box, and
// undone.
#include <QGroupBox>
#include <QMessageBox>
#include <QPushButton>

#include "Unit1.h"
#include "background_run.h"
#include "closing_message.h"
#include "decoded_name.h"
#include "directory_list.h"
#include "holding_progress_bar.h"
#include "journal/journal_writer.h"
#include "link_label.h"
#include "platform/file_types.h"
#include "run/batch_rename.h"
#include "run_work.h"
#include "volume_picker.h"
#include "window_journals.h"
#include "window_language.h"

void TForm1::RunBatchRename(
    const kestrava::RunChoices& choices,
    std::map<std::string, std::vector<std::string>, std::less<>> leftOutByFolder) {
    const std::optional<kestrava::FileType> type = SelectedType();
    if (!type || running()) {
        return;
    }
    runDirectory_ = DirectoryListBox1->directory();
    // The journal is on disk before the first rename; without one the user decides.
    auto journal = std::make_unique<kestrava::JournalWriter>();
    if (!journals_->Begin(runDirectory_, *fs_, *journal, runJournal_)) {
        return;
    }
    if (runJournal_.empty()) {
        journal.reset();
    }
    const std::string path = kestrava::DirectoryPath(runDirectory_.toStdString());
    std::unique_ptr<RunWork> work;
    if (WholeTree()) {
        kestrava::TreeRunChoices tree;
        tree.run = choices;
        tree.leftOutByFolder = std::move(leftOutByFolder);
        tree.expectedEntries = treeEntries_;
        // Each folder (in album mode, an album of its own) with its own tags.
        tree.tagsOf = [](int handle) {
            return std::make_unique<kestrava::TagLibTagSource>(handle);
        };
        work = std::make_unique<TreeWork>(*fs_, path, kestrava::MasksOf(*type), std::move(tree));
    } else {
        work = std::make_unique<FolderWork>(*fs_, path, kestrava::MasksOf(*type), choices);
    }
    run_ = std::make_unique<BackgroundRun>(std::move(work), *ProgressBar1, std::move(journal),
                                           runJournal_);
    connect(run_.get(), &BackgroundRun::finished, this, &TForm1::EndRun);
    ShowRunning(true);
}

void TForm1::StopRun() {
    if (!running()) {
        return;
    }
    run_->RequestStop();
    // Pressed once is enough: the run ends after the entry at hand.
    Button1->setEnabled(false);
}

bool TForm1::StopToClose() {
    QMessageBox box(QMessageBox::Question, tr("Confirm"),
                    tr("Переименование ещё идёт. Остановить его и закрыть окно?\n"
                       "Начатое имя будет доведено до конца, остальные останутся "
                       "как есть."),
                    QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    box.setWindowModality(Qt::ApplicationModal);
    presentBox_(box);
    if (box.standardButton(box.clickedButton()) != QMessageBox::Yes) {
        return false;
    }
    // The run may have ended while the question was open: then the window closes now.
    if (!running()) {
        return true;
    }
    closeAfterRun_ = true;
    StopRun();
    return false;
}

void TForm1::EndRun() {
    ClosingMessage message = run_->work().Describe(runDirectory_);
    const std::size_t renamed = run_->work().renamed();
    const int journalError = run_->journalError();
    const std::string failure = run_->failure();
    // The run's own signal is being handled: let it go once that is over.
    run_.release()->deleteLater();
    ShowRunning(false);
    journals_->End(renamed, runJournal_);

    // Show the directory as the run left it: renamed subdirectories, the count as it is now.
    ShowDirectoryAgain();

    if (journalError != 0) {
        message.text += '\n' + tr("Журнал перестал записываться (%1): файлы, которых в нём нет, "
                                  "не переименованы.")
                                   .arg(SystemErrorText(journalError));
    }
    if (!failure.empty()) {
        message.icon = QMessageBox::Warning;
        message.text = tr("Переименование прервано ошибкой: %1. Что уже переименовано, можно "
                          "вернуть.")
                           .arg(QString::fromStdString(failure)) +
                       '\n' + message.text;
    }
    QMessageBox box(message.icon, message.title, message.text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setDetailedText(message.details);
    box.setWindowModality(Qt::ApplicationModal);
    // Enter and Esc close the box; only a deliberate press puts the names back.
    QPushButton* undo =
        runJournal_.empty() ? nullptr : box.addButton(tr("Вернуть имена"), QMessageBox::ActionRole);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    if (journals_->Asked(box, undo)) {
        journals_->Undo(runJournal_, *fs_);
        ShowDirectoryAgain();
    }
    emit runFinished();
    if (closeAfterRun_) {
        close();
    }
}

void TForm1::UndoLastRun() {
    if (!running() && journals_->UndoNewest(*fs_)) {
        ShowDirectoryAgain();
    }
}

void TForm1::ShowDirectoryAgain() {
    DirectoryListBox1->Rebuild();
    ShowCount(DirectoryListBox1->matchCount());
}

void TForm1::ShowRunning(bool running) {
    Button1->setText(running ? tr("Стоп") : tr("Вперед!!!"));
    Button1->setAccessibleDescription(
        running ? tr("Остановить переименование после файла, который переименовывается "
                     "сейчас")
                : startDescription_);
    Button1->setEnabled(true);
    for (QWidget* control :
         {static_cast<QWidget*>(DriveComboBox1), static_cast<QWidget*>(DirectoryListBox1),
          static_cast<QWidget*>(GroupBox2), static_cast<QWidget*>(GroupBox1),
          static_cast<QWidget*>(Label1)}) {
        control->setEnabled(!running);
    }
}
