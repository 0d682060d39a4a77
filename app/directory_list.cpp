/*
 * Shows directories in a list view and moves between them on the user's or the window's request. A
 * move reads the directory first and then goes through Present, which puts the lines in the model
 * and selects the current directory's row. A directory that is gone gives way to its nearest
 * existing parent, while one that exists but cannot be read is still shown, with its error. quiet_
 * holds back lineSelected while the list itself moves the selection, and signals about a change go
 * out after the new lines are in place.
 */
#include "directory_list.h"

#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "directory_lines.h"

namespace {

constexpr int kIndentPerDepth = 7;
constexpr int kLineHeight = 16;

// Shifts each line right by its depth, as a tree would, in a plain list.
class IndentingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem shifted = option;
        // Only the left edge moves, so the icon and text are laid out in the narrower rest of the
        // row.
        shifted.rect.setLeft(option.rect.left() + Indent(index));
        QStyledItemDelegate::paint(painter, shifted, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QSize natural = QStyledItemDelegate::sizeHint(option, index);
        return {natural.width() + Indent(index), kLineHeight};
    }

private:
    static int Indent(const QModelIndex& index) {
        return index.data(DirectoryLines::kDepthRole).toInt() * kIndentPerDepth;
    }
};

QByteArray ProcessDirectory() {
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (error) {
        // The working directory cannot be told, for example because it was removed: start from the
        // root.
        return "/";
    }
    return QByteArray::fromStdString(current.native());
}

// "/a//b/./c/../d/" -> "/a/b/d".
QByteArray Normalized(const QByteArray& path) {
    // Works on the text alone. A ".." with nothing left to drop is ignored, so "/../a" gives "/a",
    // and a path without a leading slash is taken from the root.
    QList<QByteArray> parts;
    for (const QByteArray& part : path.split('/')) {
        if (part == "..") {
            if (!parts.isEmpty()) {
                parts.removeLast();
            }
        } else if (!part.isEmpty() && part != ".") {
            parts.append(part);
        }
    }
    return "/" + parts.join('/');
}

QByteArray Parent(const QByteArray& directory) {
    const qsizetype slash = directory.lastIndexOf('/');
    // "/a/b" gives "/a"; "/a", whose only slash is at 0, gives "/". So does "/" itself, which is
    // why a caller climbing up must stop at the root.
    return slash <= 0 ? QByteArray("/") : directory.left(slash);
}

// The directory is not there any more (as opposed to being there but unreadable).
bool IsGone(int error) {
    return error == ENOENT || error == ENOTDIR || error == ESTALE;
}

}  // namespace

bool IsDirectory(const QByteArray& path) {
    std::error_code error;
    // With an error code passed in, a failed lookup does not throw and counts as no directory.
    return std::filesystem::is_directory(path.toStdString(), error);
}

DirectoryList::DirectoryList(QWidget* parent)
    : QListView(parent),
      fs_(&kestrava::SystemFileSystem()),
      lines_(new DirectoryLines(QIcon::fromTheme(QStringLiteral("folder-open"),
                                                 style()->standardIcon(QStyle::SP_DirOpenIcon)),
                                QIcon::fromTheme(QStringLiteral("folder"),
                                                 style()->standardIcon(QStyle::SP_DirClosedIcon)),
                                this)) {
    // setModel makes a new selection model, so the connection to selectionModel() below has to
    // come after it.
    setModel(lines_);
    setItemDelegate(new IndentingDelegate(this));
    setUniformItemSizes(true);
    setIconSize({kLineHeight, kLineHeight});
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QListView::doubleClicked, this,
            [this](const QModelIndex& index) { OpenLine(index.row()); });
    // A click on the row that is already current changes no row but is still announced, since this
    // follows the click itself.
    connect(this, &QListView::clicked, this, [this] { emit lineSelected(); });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (!quiet_) {
            emit lineSelected();
        }
    });
}

void DirectoryList::ShowStart() {
    ShowNearestExisting(Normalized(ProcessDirectory()));
}

kestrava::Subdirectories DirectoryList::Read(const QByteArray& directory) const {
    return kestrava::ListSubdirectories(*fs_, directory.toStdString(), countedMasks_);
}

void DirectoryList::SetCountedMasks(std::span<const std::string_view> masks) {
    // Nothing is read here: the masks count from the next read on.
    countedMasks_ = masks;
}

void DirectoryList::SetFileSystem(kestrava::FileSystem& fs) {
    fs_ = &fs;
    Rebuild();
}

const QByteArray& DirectoryList::directory() const {
    return lines_->directory();
}

void DirectoryList::SetDirectory(const QByteArray& path) {
    const QByteArray normal = Normalized(path);
    if (normal == directory()) {
        return;
    }
    kestrava::Subdirectories found = Read(normal);
    // Other errors, such as a missing permission, go on to Present, and the list then ends with
    // the error row.
    if (IsGone(found.error)) {
        // Gone since the list was read, or no directory: show the current one as it is now.
        Rebuild();
        return;
    }
    Present(normal, std::move(found));
    emit directoryChanged();
}

void DirectoryList::OpenLine(int row) {
    // Enter pressed with no current line arrives here as row -1.
    if (row < 0 || row >= count() || row == CurrentDirectoryRow()) {
        return;
    }
    const QByteArray path = DirectoryOfLine(row);
    if (!path.isEmpty()) {
        SetDirectory(path);
    }
}

void DirectoryList::Rebuild() {
    if (directory().isEmpty()) {
        return;  // not shown anywhere yet
    }
    ShowNearestExisting(directory());
}

void DirectoryList::Revisit() {
    if (directory().isEmpty()) {
        return;
    }
    int handle = -1;
    const int error = fs_->OpenDirectory(directory().toStdString(), handle);
    // An error that does not mean the directory is gone, such as a missing permission, leaves the
    // lines as they are.
    if (error == 0) {
        fs_->CloseDirectory(handle);
    } else if (IsGone(error)) {
        Rebuild();
    }
}

// Takes its own copy, since Rebuild passes directory(), which refers to the model's string, and
// Present replaces that.
void DirectoryList::ShowNearestExisting(QByteArray directory) {
    const QByteArray wanted = directory;
    kestrava::Subdirectories found = Read(directory);
    // With /a/b removed, /a/b/c gives way to /a/b and then to /a. The root ends the climb whatever
    // its error.
    while (IsGone(found.error) && directory != "/") {
        directory = Parent(directory);
        found = Read(directory);
    }
    // Worked out before Present changes the model's directory. The first showing is not a move, so
    // nothing is emitted at the start even when a parent had to be taken.
    const bool moved = !lines_->directory().isEmpty() && directory != wanted;
    Present(directory, std::move(found));
    if (moved) {
        emit directoryChanged();
        emit directoryGone(wanted);
    }
}

void DirectoryList::Present(const QByteArray& directory, kestrava::Subdirectories found) {
    quiet_ = true;
    // Taken out before `found` is moved into the model.
    matching_ = found.matching;
    lines_->Show(directory, std::move(found));
    // The path rows are there even while a big directory's subdirectories are still being sorted,
    // so this row can be selected at once.
    setCurrentIndex(lines_->index(lines_->CurrentDirectoryRow()));
    quiet_ = false;
}

int DirectoryList::count() const {
    return lines_->rowCount();
}

int DirectoryList::currentRow() const {
    return currentIndex().row();
}

void DirectoryList::setCurrentRow(int row) {
    setCurrentIndex(lines_->index(row));
}

QString DirectoryList::TextOfLine(int row) const {
    return lines_->index(row).data().toString();
}

QByteArray DirectoryList::DirectoryOfLine(int row) const {
    return lines_->DirectoryOfLine(row);
}

int DirectoryList::CurrentDirectoryRow() const {
    return lines_->CurrentDirectoryRow();
}

int DirectoryList::readError() const {
    return lines_->readError();
}

bool DirectoryList::sorting() const {
    return lines_->sorting();
}

void DirectoryList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OpenLine(currentRow());
        return;
    }
    QListView::keyPressEvent(event);
}

void DirectoryList::mousePressEvent(QMouseEvent* event) {
    // A mouse selection is announced once, by clicked() on release, not also here.
    quiet_ = true;
    QListView::mousePressEvent(event);
    quiet_ = false;
}
