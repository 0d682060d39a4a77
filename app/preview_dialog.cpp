/*
 * Shows what a run would do to each file and lets the user choose before accepting. Load hands a
 * request to a PreviewReading, whose callbacks add folders to the model as they come and finally
 * call EndReading. Each change of choice reported by the model leads to ShowSummary, which sets
 * the counts and the buttons from the model, reading_ and readError_. reading_ is true from Load
 * until the reading ends or the dialog is closed, and tells whether there is still something to
 * drop. LeftOut and LeftOutOfTree give the model's answer to the caller.
 */
#include "preview_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "decoded_name.h"
#include "platform/file_types.h"
#include "preview_model.h"
#include "preview_reading.h"
#include "run/batch_rename.h"
#include "window_language.h"

namespace {

// What will be: cut at its end, where the least of the reason is lost.
class EndElidingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Set after the base class has filled the option, in place of the middle elision that the
        // table hands to its delegates.
        option->textElideMode = Qt::ElideRight;
    }
};

}  // namespace

// Makes a reading of its own. The delegated constructor keeps its address, and the dialog then
// becomes its parent and so deletes it.
PreviewDialog::PreviewDialog(QWidget* parent) : PreviewDialog(*new PreviewReading, parent) {
    readings_->setParent(this);
}

// The reading is not taken over here: the caller keeps it, and it must outlive the dialog, whose
// destructor may still call it.
PreviewDialog::PreviewDialog(PreviewReading& reading, QWidget* parent)
    : QDialog(parent),
      model(new PreviewModel(this)),
      table(new QTableView(this)),
      summary(new QLabel(this)),
      readingNote(new QLabel(this)),
      modeNote(new QLabel(tr("Только номер: из каждого имени уходит лишь номер дорожки, узнанный "
                             "по именам всей папки; где папка оставляет сомнение, читаются теги "
                             "файла. Где имя остаётся или меняется не так, как обычно, столбец "
                             "«Что будет» говорит почему."),
                          this)),
      padNote(new QLabel(tr("Номер 01: номер дорожки, узнанный по именам всей папки, остаётся "
                            "и пишется с нулями впереди до ширины самого большого номера папки "
                            "(01 … 12, 001 … 120), так что файлы идут по порядку при любой "
                            "сортировке по имени; всё после номера остаётся как было. Где номер "
                            "остаётся как есть, столбец «Что будет» говорит почему."),
                         this)),
      portableNote(new QLabel(tr("Для флешки: новые имена станут такими, какие примут FAT, exFAT "
                                 "и Windows, а имя, которое они уже берут, останется как есть. "
                                 "Где от имени ничего бы не осталось, запрещённые знаки "
                                 "заменяются похожими: «???.mp3» станет «？？？.mp3». Что "
                                 "изменено в имени, говорит столбец «Что будет». Имя, которое "
                                 "там совпало бы с другим, не даётся."),
                              this)),
      checkAll(new QPushButton(tr("Отметить все"), this)),
      clearAll(new QPushButton(tr("Снять все"), this)),
      readings_(&reading) {
    setWindowTitle(tr("Просмотр"));
    setWindowModality(Qt::ApplicationModal);
    resize(900, 500);

    table->setModel(model);
    table->setAccessibleName(tr("Что станет с каждым файлом"));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setWordWrap(false);
    // Long paths keep their ends ("…/CD1/", "…/CD2/") and names their extension; a folder's
    // path takes the new name's column too. Each cell's whole text is its tooltip.
    table->setTextElideMode(Qt::ElideMiddle);
    table->setItemDelegateForColumn(PreviewModel::Outcome, new EndElidingDelegate(table));
    // Folders arrive while the dialog is open, so just the rows that came in are looked at, not
    // the whole table each time.
    connect(model, &PreviewModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { SpanFolderRows(first, last); });
    // Spans belong to row numbers, not to what the rows hold: after a reset the old ones would
    // join cells of rows that are no longer folders. An empty model gives the range 0 to -1, which
    // touches nothing.
    connect(model, &PreviewModel::modelReset, this, [this] {
        table->clearSpans();
        SpanFolderRows(0, model->rowCount() - 1);
    });
    table->setShowGrid(false);
    // Rows of one fixed height: 100,000 of them lay out without measuring each.
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setColumnWidth(PreviewModel::CurrentName, 230);
    table->setColumnWidth(PreviewModel::NewName, 200);

    summary->setAccessibleName(tr("Сколько файлов будет переименовано"));
    // The summary can hold a folder's name. Left to guess the format, a label could take a name
    // such as "<b>x</b>" for markup and show it changed.
    summary->setTextFormat(Qt::PlainText);
    readingNote->setAccessibleName(tr("Сколько файлов ещё читается"));
    readingNote->setTextFormat(Qt::PlainText);
    readingNote->hide();
    modeNote->setAccessibleName(tr("Что делает режим «только номер»"));
    modeNote->setTextFormat(Qt::PlainText);
    modeNote->setWordWrap(true);
    // The three notes start hidden; Load shows those that belong to the choices it is given.
    modeNote->hide();
    padNote->setAccessibleName(tr("Что делает выбор «номер 01»"));
    padNote->setTextFormat(Qt::PlainText);
    padNote->setWordWrap(true);
    padNote->hide();
    portableNote->setAccessibleName(tr("Что делает выбор «для флешки»"));
    portableNote->setTextFormat(Qt::PlainText);
    portableNote->setWordWrap(true);
    portableNote->hide();
    checkAll->setAccessibleName(tr("Отметить все файлы"));
    clearAll->setAccessibleName(tr("Снять отметки со всех файлов"));

    auto* buttons = new QDialogButtonBox(this);
    renameButton = buttons->addButton(tr("Переименовать"), QDialogButtonBox::AcceptRole);
    cancelButton = buttons->addButton(tr("Отмена"), QDialogButtonBox::RejectRole);
    renameButton->setAccessibleName(tr("Переименовать отмеченные файлы"));
    cancelButton->setAccessibleName(tr("Закрыть, ничего не меняя"));

    auto* choice = new QHBoxLayout;
    choice->addWidget(summary, 1);
    choice->addWidget(checkAll);
    choice->addWidget(clearAll);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choice);
    layout->addWidget(modeNote);
    layout->addWidget(padNote);
    layout->addWidget(portableNote);
    layout->addWidget(table, 1);
    auto* answer = new QHBoxLayout;
    answer->addWidget(readingNote, 1);
    answer->addWidget(buttons);
    layout->addLayout(answer);

    connect(checkAll, &QPushButton::clicked, this, [this] { model->SetAllChecked(true); });
    connect(clearAll, &QPushButton::clicked, this, [this] { model->SetAllChecked(false); });
    // Ticking a single row and the two buttons above all come back through this one signal, so the
    // counts are refreshed in one place.
    connect(model, &PreviewModel::choiceChanged, this, &PreviewDialog::ShowSummary);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

PreviewDialog::~PreviewDialog() {
    // The callbacks given to Start hold `this`, so a reading still under way is dropped before the
    // dialog goes. A reading the dialog owns is still there at this point, because child objects
    // are deleted only after this body has run.
    if (reading_) {
        readings_->Drop();
    }
}

// Starts the preview and returns while folders may still be arriving. `fs` is passed on by
// address, so it has to exist as long as the reading uses it; `keepAlive` travels with the request
// and can hold what the reading depends on. `expectedEntries` serves only the note on how much is
// left to read.
void PreviewDialog::Load(kestrava::FileSystem& fs, const QByteArray& directory,
                         std::span<const std::string_view> masks,
                         const kestrava::RunChoices& choices, bool wholeTree,
                         std::size_t expectedEntries, std::shared_ptr<const void> keepAlive) {
    directory_ = directory;
    expectedEntries_ = expectedEntries;
    // An error from an earlier load would otherwise stand in place of the counts.
    readError_ = 0;
    setWindowTitle(wholeTree ? tr("Просмотр: %1 с подпапками").arg(Decoded(directory))
                             : tr("Просмотр: %1").arg(Decoded(directory)));
    modeNote->setVisible(choices.naming.album);
    padNote->setVisible(choices.naming.pad);
    portableNote->setVisible(choices.naming.portable);
    // The model gets its masks and choices before Start, so that it is ready when the first
    // folders are added.
    model->Begin(masks, choices, wholeTree);
    PreviewRequest request;
    request.fs = &fs;
    request.path = kestrava::DirectoryPath(directory.toStdString());
    request.masks.assign(masks.begin(), masks.end());
    request.choices = choices;
    request.wholeTree = wholeTree;
    request.keepAlive = std::move(keepAlive);
    // Set before Start, so that EndReading has the last word however early it is called.
    reading_ = true;
    readingNote->show();
    readings_->Start(
        std::move(request),
        [this](PreviewReading::Folders folders) { model->Add(std::move(folders)); },
        [this](int error) { EndReading(error); });
    ShowSummary();
}

void PreviewDialog::SpanFolderRows(int first, int last) {
    for (int row = first; row <= last; ++row) {
        if (model->IsFolderRow(row)) {
            // One row high and two columns wide, from the current name on: the folder's path takes
            // both name columns.
            table->setSpan(row, PreviewModel::CurrentName, 1, 2);
        }
    }
}

void PreviewDialog::EndReading(int error) {
    // Cleared before ShowSummary, which keeps the buttons disabled while it is set. The signal
    // goes out last, so that its receivers find the counts, the note and the buttons in their
    // final state.
    reading_ = false;
    readError_ = error;
    readingNote->hide();
    ShowSummary();
    emit readingEnded();
}

// Accepting, rejecting and closing the window all pass through here, so the reading is stopped in
// each case before the result is announced.
void PreviewDialog::done(int result) {
    if (reading_) {
        // With the flag cleared, the destructor does not drop the same reading a second time.
        reading_ = false;
        readings_->Drop();
    }
    QDialog::done(result);
}

std::vector<std::string> PreviewDialog::LeftOut() const {
    return model->LeftOut();
}

std::map<std::string, std::vector<std::string>, std::less<>> PreviewDialog::LeftOutOfTree() const {
    return model->LeftOutOfTree();
}

void PreviewDialog::ShowSummary() {
    if (readError_ != 0) {
        // Both values are put in by one call: with two calls in a row, a "%2" inside the folder's
        // name would be taken for the place of the second.
        summary->setText(tr("Не удалось прочитать папку %1: %2.")
                             .arg(Decoded(directory_), SystemErrorText(readError_)));
    } else {
        // With 10 entries, 3 of them sure to be renamed and 1 in doubt, the text gives 3 of 10 and
        // then adds the 1 in a sentence of its own.
        QString text = tr("Будут переименованы: %1 из %2.")
                           .arg(FileCount(static_cast<qsizetype>(model->willBeRenamed())))
                           .arg(model->entries());
        if (model->mayBeRefused() > 0) {
            text += ' ' + tr("Могут быть не переименованы: %1.")
                              .arg(FileCount(static_cast<qsizetype>(model->mayBeRefused())));
        }
        summary->setText(text);
    }
    if (reading_) {
        const std::size_t read = model->entries();
        // With 120 entries expected and 50 read, the note says 70. The comparison also guards the
        // subtraction: the counts are unsigned, so 50 - 60 would wrap to a huge number. Once the
        // expected count is reached or passed, the note speaks of folders without a number.
        readingNote->setText(
            expectedEntries_ > read
                ? tr("Ещё читаются: %1…")
                      .arg(FileCount(static_cast<qsizetype>(expectedEntries_ - read)))
                : tr("Ещё читаются папки…"));
    }
    // The run takes every entry: it waits until the last folder has been read and shown. Until
    // then a folder's own check box still chooses its entries.
    renameButton->setEnabled(!reading_ && model->willBeRenamed() + model->mayBeRefused() > 0);
    // These depend on what can be ticked, not on what is: with every box cleared, the rows can
    // still all be ticked again.
    checkAll->setEnabled(!reading_ && model->checkable() > 0);
    clearAll->setEnabled(!reading_ && model->checkable() > 0);
}
