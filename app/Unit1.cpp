/*
 * Builds the window and turns its controls into work. A change of folder, type or tree option
 * leads to a fresh count; the start button, or a preview that was accepted, passes the choices
 * gathered by ChosenRun to RunBatchRename. run_ being set is the state the handlers share: it
 * turns the start button and Esc into a stop, shuts out previews and drops, and holds back
 * closing. Boxes and dialogs go through replaceable presenters.
 */
#include "Unit1.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QUrl>
#include <algorithm>
#include <string_view>

#include "background_run.h"
#include "closing_message.h"
#include "decoded_name.h"
#include "directory_list.h"
#include "handed_folder.h"
#include "holding_progress_bar.h"
#include "journal/journal_store.h"
#include "link_label.h"
#include "platform/directory_search.h"
#include "platform/file_types.h"
#include "preview_dialog.h"
#include "preview_reading.h"
#include "run/batch_rename.h"
#include "run/rename_plan.h"
#include "run_work.h"
#include "tree_counter.h"
#include "ui_Unit1.h"
#include "volume_picker.h"
#include "window_journals.h"
#include "window_language.h"
#include "window_settings.h"

namespace {

// Where the window opens, where the window system lets it choose.
constexpr QPoint kWindowPlace{268, 125};

// The form asks for the fonts it was drawn with; where they are missing, these come closest
// and have Cyrillic letters.
void AddFontFallbacks() {
    // Qt consults a substitution only when the named family is missing, so a system that has the
    // font keeps it.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Microsoft Sans Serif"),
                                QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Comic Sans MS"),
                               {QStringLiteral("Comic Neue"), QStringLiteral("DejaVu Sans")});
}

// Borrows the array's bytes without copying them, so the view holds only while that array lives
// unchanged. The length comes from size(), not from a terminating zero.
std::string_view Bytes(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

}  // namespace

// presentBox_ is declared ahead of journals_, so it is already set when journals_ is built from
// it; swapping the two members in the header would pass on an unbuilt function.
TForm1::TForm1(QWidget* parent, const QByteArray& folder)
    : QMainWindow(parent),
      ui_(std::make_unique<Ui::TForm1>()),
      presentBox_([](QMessageBox& box) { box.exec(); }),
      presentDialog_([](QDialog& dialog) { dialog.exec(); }),
      journals_(std::make_unique<WindowJournals>(kestrava::JournalStore::DefaultDirectory(),
                                                 presentBox_)),
      fs_(&kestrava::SystemFileSystem()),
      treeCounter_(new TreeCounter(this)),
      previewReading_(new PreviewReading(this)) {
    // Comes before setupUi so that the substitutes are known by the time the form sets its fonts.
    AddFontFallbacks();
    ui_->setupUi(this);
    // These public pointers have no value until here; they refer to the widgets setupUi has just
    // made, so nothing above may use them.
    DriveComboBox1 = ui_->DriveComboBox1;
    Label2 = ui_->Label2;
    DirectoryListBox1 = ui_->DirectoryListBox1;
    Button1 = ui_->Button1;
    GroupBox2 = ui_->GroupBox2;
    ComboBox1 = ui_->ComboBox1;
    GroupBox1 = ui_->GroupBox1;
    CheckBox1 = ui_->CheckBox1;
    CheckBox2 = ui_->CheckBox2;
    CheckBox3 = ui_->CheckBox3;
    CheckBox4 = ui_->CheckBox4;
    PadNumbersBox = ui_->PadNumbersBox;
    Button2 = ui_->Button2;
    Label1 = ui_->Label1;
    ProgressBar1 = ui_->ProgressBar1;
    StatusBar1 = ui_->StatusBar1;

    move(kWindowPlace);
    setWindowIcon(QIcon::fromTheme(QStringLiteral("kestrava")));
    Label1->setText(QString::fromUtf8(kestrava::settings::kWebAddress));
    // The form was drawn for narrower fonts and check marks: keep "%20" and the address whole.
    for (QWidget* control : {static_cast<QWidget*>(CheckBox1), static_cast<QWidget*>(CheckBox3),
                             static_cast<QWidget*>(CheckBox4), static_cast<QWidget*>(Label1)}) {
        // Widths only grow: a box drawn 100 wide with a hint of 120 becomes 120, one with a hint
        // of 80 stays at 100. CheckBox4 needs its final width here, since PadNumbersBox is placed
        // from its right edge below.
        control->resize(std::max(control->width(), control->sizeHint().width()), control->height());
    }
    // "номер 01" stands right after "для флешки", however wide that grew, under the preview
    // button.
    PadNumbersBox->setGeometry(CheckBox4->geometry().right() + 4, PadNumbersBox->y(),
                               PadNumbersBox->sizeHint().width(), PadNumbersBox->height());
    StatusBar1->showMessage(QString::fromUtf8(kestrava::settings::kCredit));
    // A screen reader reaches the type list's text field on its own: it bears the list's name.
    ComboBox1->lineEdit()->setAccessibleName(ComboBox1->accessibleName());
    // A folder dropped anywhere on the window opens, the type field included, which would
    // otherwise take its name as text.
    setAcceptDrops(true);
    ComboBox1->lineEdit()->setAcceptDrops(false);
    // The list's first read counts the chosen type on the way.
    DirectoryListBox1->SetCountedMasks(ChosenMasks());
    ShowStartFolder(folder);
    DriveComboBox1->SetDirectoryList(DirectoryListBox1);
    startDescription_ = Button1->accessibleDescription();

    connect(DirectoryListBox1, &DirectoryList::directoryChanged, this,
            &TForm1::DirectoryListBox1Change);
    connect(DirectoryListBox1, &DirectoryList::lineSelected, this, &TForm1::DirectoryListBox1Click);
    // Said once the list has settled, not from inside whatever noticed the loss.
    connect(DirectoryListBox1, &DirectoryList::directoryGone, this, &TForm1::SayDirectoryGone,
            Qt::QueuedConnection);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Label1, &LinkLabel::clicked, this, &TForm1::Label1Click);
    connect(new QShortcut(QKeySequence::Undo, this), &QShortcut::activated, this,
            &TForm1::UndoLastRun);
    // The count always matches the type shown: a chosen or typed type counts at once.
    connect(ComboBox1, &QComboBox::currentTextChanged, this, &TForm1::FileTypeChange);
    connect(CheckBox3, &QCheckBox::toggled, this, &TForm1::ShowFileCount);
    // The track number is either taken away or kept at the folder's width: one box at a time.
    connect(CheckBox2, &QCheckBox::toggled, this, [this](bool album) {
        // Only ticking acts on the other box. The toggled(false) this causes there is ignored by
        // that box's own handler, so the two don't call each other in circles, and both may be
        // off.
        if (album) {
            PadNumbersBox->setChecked(false);
        }
    });
    connect(PadNumbersBox, &QCheckBox::toggled, this, [this](bool pad) {
        if (pad) {
            CheckBox2->setChecked(false);
        }
    });
    connect(treeCounter_, &TreeCounter::counted, this, &TForm1::ShowTreeCount);

    // The start folder was opened before directoryChanged was connected, so its count has to be
    // shown by hand.
    DirectoryListBox1Change();
}

// Defined here, where the types behind the unique_ptr members are complete; the header only
// declares them, and deleting them needs their definitions.
TForm1::~TForm1() = default;

// The presenter must hold a callable: an empty std::function throws std::bad_function_call when
// the next box is due.
void TForm1::SetBoxPresenter(BoxPresenter presenter) {
    presentBox_ = std::move(presenter);
}

// The presenter must return only after the dialog is finished: Button2Click reads its result at
// once, and the dialog is a local object there.
void TForm1::SetDialogPresenter(DialogPresenter presenter) {
    presentDialog_ = std::move(presenter);
}

// The list takes the file system first, because the count shown next is asked of the list.
void TForm1::SetFileSystem(kestrava::FileSystem& fs) {
    fs_ = &fs;
    DirectoryListBox1->SetFileSystem(fs);
    ShowCount(DirectoryListBox1->matchCount());
}

void TForm1::DirectoryListBox1Change() {
    ShowCount(DirectoryListBox1->matchCount());
}

void TForm1::DirectoryListBox1Click() {
    ProgressBar1->setValue(0);
}

void TForm1::Button1Click() {
    if (running()) {
        StopRun();
    } else {
        // A run started without the preview names no entries to leave out; only Button2Click fills
        // those in.
        RunBatchRename(ChosenRun());
    }
}

void TForm1::Button2Click() {
    const std::optional<kestrava::FileType> type = SelectedType();
    if (!type || running()) {
        return;
    }
    // Gathered once for both the preview and the run. A second ChosenRun after the dialog would
    // drop the tags the preview has read and have them read again.
    kestrava::RunChoices choices = ChosenRun();
    PreviewDialog dialog(*previewReading_, this);
    // The last count tells the dialog how many entries to expect: treeEntries_ over a tree, the
    // list's own count for a single directory.
    dialog.Load(*fs_, DirectoryListBox1->directory(), kestrava::MasksOf(*type), choices,
                WholeTree(), WholeTree() ? treeEntries_ : DirectoryListBox1->matchCount().count,
                tags_);
    presentDialog_(dialog);
    // Closing the dialog in another way renames nothing.
    if (dialog.result() == QDialog::Accepted) {
        choices.leftOut = dialog.LeftOut();
        RunBatchRename(choices, dialog.LeftOutOfTree());
    }
}

kestrava::RunChoices TForm1::ChosenRun() {
    kestrava::RunChoices choices;
    choices.naming.replaceEscapedSpaces = CheckBox1->isChecked();
    choices.naming.album = CheckBox2->isChecked();
    choices.naming.pad = PadNumbersBox->isChecked();
    choices.naming.portable = CheckBox4->isChecked();
    // A preview closed early may still read the tags it was given: it holds them until done.
    tags_.reset();
    if (kestrava::ReadsTags(choices.naming)) {
        // choices.tags is a plain pointer into this object, so the choices may be used only while
        // tags_, or a copy of that shared pointer, keeps it alive; the next ChosenRun lets go of
        // it.
        tags_ = std::make_shared<ChosenTags>(
            kestrava::DirectoryPath(Bytes(DirectoryListBox1->directory())));
        choices.tags = &tags_->remembered;
    }
    return choices;
}

// The same constant is the label's text, so the scheme is added only here, where a full URL is
// needed.
void TForm1::Label1Click() {
    QDesktopServices::openUrl(
        QUrl(QStringLiteral("https://") + QString::fromUtf8(kestrava::settings::kWebAddress)));
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Once closeAfterRun_ is set, further attempts to close during the run are ignored without
    // asking again. Otherwise StopToClose asks, and true lets the close go on.
    if (running() && (closeAfterRun_ || !StopToClose())) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && running()) {
        StopRun();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TForm1::changeEvent(QEvent* event) {
    // ActivationChange comes both on gaining and on losing activation; isActiveWindow() keeps only
    // the gain. During a run the list is left as it is.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !running()) {
        DirectoryListBox1->Revisit();
    }
    QMainWindow::changeEvent(event);
}

// An empty `folder` means that none was asked for, so the start directory opens without a box.
void TForm1::ShowStartFolder(const QByteArray& folder) {
    if (folder.isEmpty()) {
        DirectoryListBox1->ShowStart();
        return;
    }
    const HandedFolder handed = FolderOf(folder);
    if (handed.error == 0) {
        DirectoryListBox1->SetDirectory(handed.folder);
        return;
    }
    DirectoryListBox1->ShowStart();
    // Said once the window is up, through whatever shows its boxes by then.
    QMetaObject::invokeMethod(
        this,
        [this, handed] {
            // Runs after ShowStartFolder has returned, hence the captured copy of `handed`. The
            // open directory is asked for only now, so the box names the one open at that moment.
            PresentBox(QMessageBox::Warning, tr("Warning"),
                       tr("Не удалось открыть папку %1: %2. Открыта папка, из которой запущена "
                          "программа: %3.")
                           .arg(Decoded(handed.folder), SystemErrorText(handed.error),
                                Decoded(DirectoryListBox1->directory())));
        },
        Qt::QueuedConnection);
}

// A drag that is not accepted here brings no drop, and the pointer shows the refusal.
void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (!running() && !DroppedFolder(event->mimeData()->urls()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void TForm1::dropEvent(QDropEvent* event) {
    const QByteArray folder = DroppedFolder(event->mimeData()->urls());
    // Checked again, since a run may have begun or ended between the drag's entry and the drop.
    if (running() || folder.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    DirectoryListBox1->SetDirectory(folder);
    DirectoryListBox1Click();
}

// Both names go into one arg() call, which substitutes in a single pass. With chained calls, a
// folder named "50%2" would have its "%2" replaced by the second name.
void TForm1::SayDirectoryGone(const QByteArray& gone) {
    PresentBox(QMessageBox::Warning, tr("Warning"),
               tr("Папки %1 больше нет (или её диск отключён). Открыта ближайшая "
                  "существующая папка: %2.")
                   .arg(Decoded(gone), Decoded(DirectoryListBox1->directory())));
}

void TForm1::PresentBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                        const QString& details) {
    QMessageBox box(icon, title, text, QMessageBox::Ok);
    // Names come from the disk: a file called "<b>x</b>" must appear as written, not as bold text.
    box.setTextFormat(Qt::PlainText);
    box.setDetailedText(details);
    box.setWindowModality(Qt::ApplicationModal);
    presentBox_(box);
}

// Looks up the text rather than the current index, because typed text need not move the index.
// MatchFixedString ignores case, so "MP3" finds "mp3". A text not in the list gives -1, and the
// range check keeps the cast within FileType.
std::optional<kestrava::FileType> TForm1::SelectedType() const {
    // The type list holds the types in the order of FileType.
    const int index = ComboBox1->findText(ComboBox1->currentText(), Qt::MatchFixedString);
    if (index < 0 || index >= kestrava::kFileTypeCount) {
        return std::nullopt;
    }
    return static_cast<kestrava::FileType>(index);
}

std::span<const std::string_view> TForm1::ChosenMasks() const {
    const std::optional<kestrava::FileType> type = SelectedType();
    return type ? kestrava::MasksOf(*type) : std::span<const std::string_view>();
}

// Runs for half-typed text too: while it names no type, the empty masks replace those of the
// previous type. The list gets the masks before the count is shown.
void TForm1::FileTypeChange() {
    DirectoryListBox1->SetCountedMasks(ChosenMasks());
    ShowFileCount();
}
