// Form1, the program's one window: pick a volume and a directory, a file type, the "%20" option,
// the album mode, numbers that sort and names for a stick; it shows how many entries of that type
// the directory holds and renames them from its start button. A run, the count of a tree and the
// preview's reading work on threads of their own, so the window stays alive and can stop them;
// everything else runs in the window's handlers, on the GUI thread.
#pragma once

#include <QMainWindow>
#include <QMessageBox>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "platform/directory_search.h"
#include "platform/file_system.h"
#include "platform/file_types.h"
#include "run/run_choices.h"
#include "run/tree_run.h"
#include "tags/remembered_tags.h"
#include "tags/taglib_tag_source.h"

class BackgroundRun;
class DirectoryList;
class HoldingProgressBar;
class PreviewReading;
class LinkLabel;
class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QPushButton;
class QStatusBar;
class TreeCounter;
class VolumePicker;
class WindowJournals;

namespace Ui {
class TForm1;
}

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    // Builds the window from Unit1.ui on `folder` (raw bytes, absolute or relative; a file stands
    // for its folder), else in the process's current directory, type "mp3", and shows the first
    // count at once. A folder that cannot be opened is named in a box once the event loop runs,
    // and the window opens in the current directory. Journals of runs go to
    // JournalStore::DefaultDirectory().
    explicit TForm1(QWidget* parent = nullptr, const QByteArray& folder = {});
    ~TForm1() override;

    // How the window's boxes are shown: modal by default. Tests answer the boxes here; a box
    // that asks takes the answer of the button clicked (QMessageBox::clickedButton).
    using BoxPresenter = std::function<void(QMessageBox& box)>;
    void SetBoxPresenter(BoxPresenter presenter);
    // How the preview dialog is shown: modal by default. Tests answer the dialog here.
    using DialogPresenter = std::function<void(QDialog& dialog)>;
    void SetDialogPresenter(DialogPresenter presenter);
    // Reads, counts and renames through `fs` from now on (the real file system by default);
    // `fs` must outlive the window.
    void SetFileSystem(kestrava::FileSystem& fs);

    // Whether a run is working.
    bool running() const { return run_ != nullptr; }

    // The controls, by the names the form description gives them.
    VolumePicker* DriveComboBox1;
    QLabel* Label2;
    DirectoryList* DirectoryListBox1;
    QPushButton* Button1;
    QGroupBox* GroupBox2;
    QComboBox* ComboBox1;
    QGroupBox* GroupBox1;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox3;
    QCheckBox* CheckBox4;
    QCheckBox* PadNumbersBox;  // "номер 01": keep track numbers, at the folder's width
    QPushButton* Button2;
    LinkLabel* Label1;
    HoldingProgressBar* ProgressBar1;
    QStatusBar* StatusBar1;

signals:
    // A run has ended and its closing box has been shown.
    void runFinished();

public slots:
    // The directory changed (and the window was created): count again.
    void DirectoryListBox1Change();
    // A line was selected: the progress position goes back to 0.
    void DirectoryListBox1Click();
    // Renames every entry of the chosen type in the current directory; during a run, stops it.
    void Button1Click();
    // Opens the preview of a run; renames the entries left checked there.
    void Button2Click();
    // Opens the makers' web page.
    void Label1Click();
    // Ctrl+Z: offers to put back the names of the newest run not undone yet.
    void UndoLastRun();

protected:
    // Closing during a run asks whether to stop it; the window closes once it has stopped.
    void closeEvent(QCloseEvent* event) override;
    // Esc during a run stops it, as the start button does then.
    void keyPressEvent(QKeyEvent* event) override;
    // Coming back to the window, the directory list checks that its directory is still there.
    void changeEvent(QEvent* event) override;
    // A folder dropped on the window, or an audio file standing for its folder, is opened as if
    // chosen in the directory list; anything else is refused.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The chosen type changed: counts it afresh, and has the directory list count it too.
    void FileTypeChange();
    // Counts the chosen type in the current directory afresh and shows the number.
    void ShowFileCount();
    // Shows the count of the current directory; with "с подпапками" ticked, counts the tree
    // below it instead.
    void ShowCount(const kestrava::MatchCount& found);
    // Counts the chosen type over the current directory's tree on another thread; the start
    // and the preview wait for the number.
    void CountWholeTree();
    void ShowTreeCount(const kestrava::TreeCount& count);
    // Shows the first of `texts` (the whole count, then shorter ones) that fits in the room right
    // of the volume picker, the whole count and `problem` as its tooltip.
    void ShowCountText(const QStringList& texts, const QString& accessibleName,
                       const QString& problem);
    bool WholeTree() const;
    // Reads the current directory again after it changed under the window (a run, an undo),
    // its count from the same read.
    void ShowDirectoryAgain();
    // Shows `folder` when it can be opened; else says why, and shows the current directory.
    void ShowStartFolder(const QByteArray& folder);
    // Says that the directory list left `gone`, which no longer exists.
    void SayDirectoryGone(const QByteArray& gone);
    void PresentBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                    const QString& details = {});
    // Starts renaming the entries of the chosen type in the current directory (with
    // "с подпапками", in its whole tree), leaving alone those `choices` leaves out (over a tree,
    // those `leftOutByFolder` does), after writing the run's journal.
    void RunBatchRename(
        const kestrava::RunChoices& choices,
        std::map<std::string, std::vector<std::string>, std::less<>> leftOutByFolder = {});
    // What the window's controls choose for a run, the same for the start button and the
    // preview: the one place where they become the run's choices. With "только номер" ticked,
    // the run takes only each name's track number away; with "номер 01", it keeps each
    // track number and writes it at the folder's width; with "для флешки", each new name is then
    // made one that FAT, exFAT and Windows accept; where the choices read tags, those of
    // the current directory's files the run asks for are read afresh, once per file, and kept
    // until the next choice.
    kestrava::RunChoices ChosenRun();
    // Asks the run to stop after the entry at hand.
    void StopRun();
    // Asks whether to stop the run and close; true when the window may close at once (the run
    // ended meanwhile), false when it closes once the run has stopped, or stays.
    bool StopToClose();
    void EndRun();
    // While a run works the start button stops it and the other controls take no input.
    void ShowRunning(bool running);
    // The type whose entry the type list shows; none for a typed text that names no entry.
    std::optional<kestrava::FileType> SelectedType() const;
    // The masks of the chosen type; none when the typed text names no type.
    std::span<const std::string_view> ChosenMasks() const;

    std::unique_ptr<Ui::TForm1> ui_;
    BoxPresenter presentBox_;
    DialogPresenter presentDialog_;
    std::unique_ptr<WindowJournals> journals_;
    kestrava::FileSystem* fs_;
    std::unique_ptr<BackgroundRun> run_;
    // The tags of the current directory, each read once.
    struct ChosenTags {
        explicit ChosenTags(const std::string& directoryPath)
            : files(directoryPath), remembered(files) {}
        kestrava::TagLibTagSource files;
        kestrava::RememberedTags remembered;
    };
    // The tags a run or a preview reads; they outlive the preview and the run that follows it.
    std::shared_ptr<ChosenTags> tags_;
    TreeCounter* treeCounter_;
    PreviewReading* previewReading_;  // the preview's, and those it dropped still at work
    // The entries the last count of a tree met: the run's progress maximum.
    std::size_t treeEntries_ = 0;
    QByteArray runDirectory_;
    std::string runJournal_;    // the journal of the run at work; empty when it has none
    QString startDescription_;  // what the start button does when no run works
    bool closeAfterRun_ = false;
};
