#include "directory_list.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kDepthRole = Qt::UserRole + 1;
constexpr int kIndentPerDepth = 7;
constexpr int kLineHeight = 16;

// Shifts each line right by its depth, as a tree would, in a plain list.
class IndentingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem shifted = option;
        shifted.rect.setLeft(option.rect.left() + Indent(index));
        QStyledItemDelegate::paint(painter, shifted, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QSize natural = QStyledItemDelegate::sizeHint(option, index);
        return {natural.width() + Indent(index), kLineHeight};
    }

private:
    static int Indent(const QModelIndex& index) {
        return index.data(kDepthRole).toInt() * kIndentPerDepth;
    }
};

QByteArray ProcessDirectory() {
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (error) {
        return "/";
    }
    return QByteArray::fromStdString(current.native());
}

// "/a//b/./c/../d/" -> {"a", "b", "d"}: the lines from "/" down to the directory.
QList<QByteArray> Components(const QByteArray& path) {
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
    return parts;
}

QByteArray Normalized(const QByteArray& path) {
    return "/" + Components(path).join('/');
}

QByteArray Join(const QByteArray& directory, const QByteArray& name) {
    return directory.endsWith('/') ? directory + name : directory + '/' + name;
}

struct Subdirectory {
    QByteArray name;
    QString shown;
};

// The subdirectories of `path` that a user would open: symlinks to directories included,
// names starting with "." (hidden here) left out. Sorted as a person reads them. One readdir
// pass that trusts d_type: a directory of 100,000 files costs no stat at all.
std::vector<Subdirectory> ReadSubdirectories(const QByteArray& path) {
    std::vector<Subdirectory> found;
    DIR* directory = ::opendir(path.constData());
    if (directory == nullptr) {
        return found;
    }
    while (const dirent* entry = ::readdir(directory)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        bool isDirectory = entry->d_type == DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat target;
            isDirectory = ::fstatat(::dirfd(directory), entry->d_name, &target, 0) == 0 &&
                          S_ISDIR(target.st_mode);
        }
        if (isDirectory) {
            QByteArray raw(entry->d_name);
            found.push_back({raw, QFile::decodeName(raw)});
        }
    }
    ::closedir(directory);
    std::sort(found.begin(), found.end(), [](const Subdirectory& a, const Subdirectory& b) {
        const int order = a.shown.compare(b.shown, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    return found;
}

}  // namespace

bool IsDirectory(const QByteArray& path) {
    std::error_code error;
    return std::filesystem::is_directory(path.toStdString(), error);
}

DirectoryList::DirectoryList(QWidget* parent)
    : QListWidget(parent),
      openIcon_(QIcon::fromTheme(QStringLiteral("folder-open"),
                                 style()->standardIcon(QStyle::SP_DirOpenIcon))),
      closedIcon_(QIcon::fromTheme(QStringLiteral("folder"),
                                   style()->standardIcon(QStyle::SP_DirClosedIcon))) {
    setItemDelegate(new IndentingDelegate(this));
    setUniformItemSizes(true);
    setIconSize({kLineHeight, kLineHeight});
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { OpenLine(row(item)); });
    connect(this, &QListWidget::clicked, this, [this] { emit lineSelected(); });
    connect(this, &QListWidget::currentRowChanged, this, [this] {
        if (!quiet_) {
            emit lineSelected();
        }
    });
    directory_ = Normalized(ProcessDirectory());
    Rebuild();
}

void DirectoryList::SetDirectory(const QByteArray& path) {
    const QByteArray normal = Normalized(path);
    if (normal == directory_) {
        return;
    }
    if (!IsDirectory(normal)) {
        // Gone since the list was read: show the directory as it is now, stay where we are.
        Rebuild();
        return;
    }
    directory_ = normal;
    Rebuild();
    emit directoryChanged();
}

void DirectoryList::OpenLine(int row) {
    if (row < 0 || row >= count() || row == currentDirectoryRow_) {
        return;
    }
    SetDirectory(DirectoryOfLine(row));
}

QByteArray DirectoryList::DirectoryOfLine(int row) const {
    const QListWidgetItem* line = item(row);
    return line != nullptr ? line->data(kPathRole).toByteArray() : QByteArray();
}

void DirectoryList::Rebuild() {
    quiet_ = true;
    clear();
    QByteArray path = "/";
    AddLine(QStringLiteral("/"), path, 0, true);
    int depth = 0;
    for (const QByteArray& name : Components(directory_)) {
        path = Join(path, name);
        AddLine(QFile::decodeName(name), path, ++depth, true);
    }
    currentDirectoryRow_ = count() - 1;
    for (const Subdirectory& subdirectory : ReadSubdirectories(directory_)) {
        AddLine(subdirectory.shown, Join(directory_, subdirectory.name), depth + 1, false);
    }
    setCurrentRow(currentDirectoryRow_);
    quiet_ = false;
}

void DirectoryList::AddLine(const QString& text, const QByteArray& path, int depth, bool open) {
    auto* line = new QListWidgetItem(open ? openIcon_ : closedIcon_, text, this);
    line->setData(kPathRole, path);
    line->setData(kDepthRole, depth);
}

void DirectoryList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OpenLine(currentRow());
        return;
    }
    QListWidget::keyPressEvent(event);
}

void DirectoryList::mousePressEvent(QMouseEvent* event) {
    // A mouse selection is announced once, by clicked() on release, not also here.
    quiet_ = true;
    QListWidget::mousePressEvent(event);
    quiet_ = false;
}
