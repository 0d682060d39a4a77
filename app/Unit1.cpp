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
// Label2 grows to the left as the number grows: its right edge stays here.
constexpr int kCountRightEdge = 254;

// The form asks for the fonts it was drawn with; where they are missing, these come closest
// and have Cyrillic letters.
void AddFontFallbacks() {
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Microsoft Sans Serif"),
                                QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Comic Sans MS"),
                               {QStringLiteral("Comic Neue"), QStringLiteral("DejaVu Sans")});
}

std::string_view Bytes(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

}  // namespace

TForm1::TForm1(QWidget* parent, const QByteArray& folder)
    : QMainWindow(parent),
      ui_(std::make_unique<Ui::TForm1>()),
      presentBox_([](QMessageBox& box) { box.exec(); }),
      presentDialog_([](QDialog& dialog) { dialog.exec(); }),
      journals_(std::make_unique<WindowJournals>(kestrava::JournalStore::DefaultDirectory(),
                                                 presentBox_)),
      fs_(&kestrava::SystemFileSystem()),
      treeCounter_(new TreeCounter(this)) {
    AddFontFallbacks();
    ui_->setupUi(this);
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
    // A long count (a tree's) grows left over the volume picker's end: clicks there still reach
    // the picker, and the count is drawn on the window's own background, legible over it.
    Label2->setAttribute(Qt::WA_TransparentForMouseEvents);
    Label2->setAutoFillBackground(true);
    Label1->setText(QString::fromUtf8(kestrava::settings::kWebAddress));
    // The form was drawn for narrower fonts and check marks: keep "%20" and the address whole.
    for (QWidget* control : {static_cast<QWidget*>(CheckBox1), static_cast<QWidget*>(CheckBox3),
                             static_cast<QWidget*>(CheckBox4), static_cast<QWidget*>(Label1)}) {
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

    DirectoryListBox1Change();
}

TForm1::~TForm1() = default;

void TForm1::SetBoxPresenter(BoxPresenter presenter) {
    presentBox_ = std::move(presenter);
}

void TForm1::SetDialogPresenter(DialogPresenter presenter) {
    presentDialog_ = std::move(presenter);
}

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
        RunBatchRename(ChosenRun());
    }
}

void TForm1::Button2Click() {
    const std::optional<kestrava::FileType> type = SelectedType();
    if (!type || running()) {
        return;
    }
    kestrava::RunChoices choices = ChosenRun();
    PreviewDialog dialog(this);
    dialog.Load(*fs_, DirectoryListBox1->directory(), kestrava::MasksOf(*type), choices,
                WholeTree());
    presentDialog_(dialog);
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
    tags_.reset();
    tagFiles_.reset();
    if (kestrava::ReadsTags(choices.naming)) {
        tagFiles_ = std::make_unique<kestrava::TagLibTagSource>(
            kestrava::DirectoryPath(Bytes(DirectoryListBox1->directory())));
        tags_ = std::make_unique<kestrava::RememberedTags>(*tagFiles_);
        choices.tags = tags_.get();
    }
    return choices;
}

void TForm1::Label1Click() {
    QDesktopServices::openUrl(
        QUrl(QStringLiteral("https://") + QString::fromUtf8(kestrava::settings::kWebAddress)));
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (running() && (closeAfterRun_ || !StopToClose())) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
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

void TForm1::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && running()) {
        StopRun();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TForm1::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !running()) {
        DirectoryListBox1->Revisit();
    }
    QMainWindow::changeEvent(event);
}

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
            PresentBox(QMessageBox::Warning, tr("Warning"),
                       tr("Не удалось открыть папку %1: %2. Открыта папка, из которой запущена "
                          "программа: %3.")
                           .arg(Decoded(handed.folder), SystemErrorText(handed.error),
                                Decoded(DirectoryListBox1->directory())));
        },
        Qt::QueuedConnection);
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (!running() && !DroppedFolder(event->mimeData()->urls()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void TForm1::dropEvent(QDropEvent* event) {
    const QByteArray folder = DroppedFolder(event->mimeData()->urls());
    if (running() || folder.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    DirectoryListBox1->SetDirectory(folder);
    DirectoryListBox1Click();
}

void TForm1::SayDirectoryGone(const QByteArray& gone) {
    PresentBox(QMessageBox::Warning, tr("Warning"),
               tr("Папки %1 больше нет (или её диск отключён). Открыта ближайшая "
                  "существующая папка: %2.")
                   .arg(Decoded(gone), Decoded(DirectoryListBox1->directory())));
}

void TForm1::PresentBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                        const QString& details) {
    QMessageBox box(icon, title, text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setDetailedText(details);
    box.setWindowModality(Qt::ApplicationModal);
    presentBox_(box);
}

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

void TForm1::FileTypeChange() {
    DirectoryListBox1->SetCountedMasks(ChosenMasks());
    ShowFileCount();
}

void TForm1::ShowFileCount() {
    if (WholeTree()) {
        CountWholeTree();
        return;
    }
    const std::string path = kestrava::DirectoryPath(Bytes(DirectoryListBox1->directory()));
    ShowCount(kestrava::CountMatchingFiles(*fs_, path, ChosenMasks()));
}

void TForm1::ShowCount(const kestrava::MatchCount& found) {
    if (WholeTree()) {
        CountWholeTree();
        return;
    }
    treeCounter_->Drop();
    ShowCountText(FileCount(static_cast<qsizetype>(found.count)),
                  tr("Число файлов выбранного типа: %1").arg(found.count),
                  found.error == 0
                      ? QString()
                      : tr("Не удалось прочитать папку: %1").arg(SystemErrorText(found.error)));
    Button1->setEnabled(found.count > 0);
    Button2->setEnabled(found.count > 0);
}

void TForm1::ShowCountText(const QString& text, const QString& accessibleName,
                           const QString& toolTip) {
    Label2->setText(text);
    // A screen reader speaks a label's name alone: the name carries the number and its meaning.
    Label2->setAccessibleName(accessibleName);
    Label2->resize(Label2->sizeHint());
    Label2->move(kCountRightEdge - Label2->width(), Label2->y());
    Label2->setToolTip(toolTip);
}

bool TForm1::WholeTree() const {
    return CheckBox3->isChecked();
}

void TForm1::CountWholeTree() {
    ShowCountText(tr("считаю…"), tr("Файлы выбранного типа во всех подпапках считаются"), {});
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    treeCounter_->Start(*fs_, kestrava::DirectoryPath(Bytes(DirectoryListBox1->directory())),
                        ChosenMasks());
}

void TForm1::ShowTreeCount(const kestrava::TreeCount& count) {
    treeEntries_ = count.entries;
    QString problem;
    if (count.directoryError != 0) {
        problem = tr("Не удалось прочитать папку: %1").arg(SystemErrorText(count.directoryError));
    } else if (count.foldersUnreadable != 0) {
        problem = tr("Не удалось прочитать папок: %1").arg(count.foldersUnreadable);
    }
    ShowCountText(
        TreeFileCount(static_cast<qsizetype>(count.entries), static_cast<qsizetype>(count.folders)),
        tr("Число файлов выбранного типа во всех подпапках: %1, папок: %2")
            .arg(count.entries)
            .arg(count.folders),
        problem);
    Button1->setEnabled(count.entries > 0);
    Button2->setEnabled(count.entries > 0);
}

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
    const std::string path = kestrava::DirectoryPath(Bytes(runDirectory_));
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
