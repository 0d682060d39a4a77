// The window's count: how many entries of the chosen type the current directory holds, or, with
// "с подпапками" ticked, its whole tree, counted on another thread.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "Unit1.h"
#include "decoded_name.h"
#include "directory_list.h"
#include "platform/directory_search.h"
#include "run/batch_rename.h"
#include "tree_counter.h"
#include "window_language.h"

namespace {

// The count grows to the left as the number grows: its right edge stays here.
constexpr int kCountRightEdge = 254;

}  // namespace

void TForm1::ShowFileCount() {
    if (WholeTree()) {
        CountWholeTree();
        return;
    }
    const std::string path = kestrava::DirectoryPath(DirectoryListBox1->directory().toStdString());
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
    treeCounter_->Start(*fs_, kestrava::DirectoryPath(DirectoryListBox1->directory().toStdString()),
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
