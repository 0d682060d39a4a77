// The window's count: how many entries of the chosen type the current directory holds, or, with
// "с подпапками" ticked, its whole tree, counted on another thread.
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "Unit1.h"
#include "decoded_name.h"
#include "directory_list.h"
#include "holding_progress_bar.h"
#include "platform/directory_search.h"
#include "run/batch_rename.h"
#include "tree_counter.h"
#include "volume_picker.h"
#include "window_language.h"

namespace {

// The count stands right of the volume picker, its right edge here as the form drew it; a longer
// one reaches on to the progress bar, this far from either.
constexpr int kCountRightEdge = 254;
constexpr int kCountGap = 2;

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
    ShowCountText({FileCount(static_cast<qsizetype>(found.count)), tr("%1 шт.").arg(found.count),
                   QString::number(found.count)},
                  tr("Число файлов выбранного типа: %1").arg(found.count),
                  found.error == 0
                      ? QString()
                      : tr("Не удалось прочитать папку: %1").arg(SystemErrorText(found.error)));
    Button1->setEnabled(found.count > 0);
    Button2->setEnabled(found.count > 0);
}

void TForm1::ShowCountText(const QStringList& texts, const QString& accessibleName,
                           const QString& problem) {
    const int left = DriveComboBox1->geometry().right() + 1 + kCountGap;
    const int room = std::max(kCountRightEdge, ProgressBar1->x() - kCountGap) - left;
    const QFontMetrics metrics = Label2->fontMetrics();
    const auto fits = [&](const QString& text) { return metrics.horizontalAdvance(text) <= room; };
    const auto shown = std::find_if(texts.begin(), texts.end(), fits);
    const QString text =
        shown != texts.end() ? *shown : metrics.elidedText(texts.back(), Qt::ElideRight, room);
    Label2->setText(text);
    // A screen reader speaks a label's name alone: the name carries the number and its meaning.
    Label2->setAccessibleName(accessibleName);
    const int width = std::min(Label2->sizeHint().width(), room);
    Label2->setGeometry(std::max(left, kCountRightEdge - width), Label2->y(), width,
                        Label2->height());
    // The whole count heads any tooltip, so that a problem is never read apart from it.
    Label2->setToolTip(text == texts.front() && problem.isEmpty()
                           ? QString()
                           : QStringList{texts.front(), problem}.join('\n').trimmed());
}

bool TForm1::WholeTree() const {
    return CheckBox3->isChecked();
}

void TForm1::CountWholeTree() {
    ShowCountText({tr("считаю…")}, tr("Файлы выбранного типа во всех подпапках считаются"), {});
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
    // Shorter where the words do not fit: the files alone, in short, then the number alone.
    const auto files = static_cast<qsizetype>(count.entries);
    ShowCountText({TreeFileCount(files, static_cast<qsizetype>(count.folders)), FileCount(files),
                   tr("%1 шт.").arg(files), QString::number(files)},
                  tr("Число файлов выбранного типа во всех подпапках: %1, папок: %2")
                      .arg(count.entries)
                      .arg(count.folders),
                  problem);
    Button1->setEnabled(count.entries > 0);
    Button2->setEnabled(count.entries > 0);
}
