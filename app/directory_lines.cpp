/*
 * Presents one directory as a flat list of rows: its path from the root, its sorted subdirectories
 * and, after a failed read, an error row. No row is stored as such: each is worked out from its
 * number, the length of path_ and the size of shown_, so these change only between the model's
 * begin and end calls. Show replaces everything; for a large directory it leaves shown_ empty, and
 * SortLater fills it through ShowSorted, back on the model's own thread.
 */
#include "directory_lines.h"

#include <QFutureWatcher>
#include <QLocale>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

#include "decoded_name.h"

namespace {

QByteArray Join(const QByteArray& directory, std::string_view name) {
    QByteArray path = directory;
    // The root already ends in a slash: "/" and "a" give "/a", not "//a".
    if (!path.endsWith('/')) {
        path += '/';
    }
    return path.append(name.data(), static_cast<qsizetype>(name.size()));
}

// The language whose reading order sorts the names: the user's, or where the system names none
// (the C locale, which compares code points) the common order of the Latin script.
QLocale ReadingLocale() {
    const QLocale system;
    return system.language() == QLocale::C ? QLocale(QLocale::English) : system;
}

}  // namespace

DirectoryLines::DirectoryLines(QIcon openIcon, QIcon closedIcon, QObject* parent)
    : QAbstractListModel(parent),
      openIcon_(std::move(openIcon)),
      closedIcon_(std::move(closedIcon)),
      readingOrder_(ReadingLocale()) {}

void DirectoryLines::Show(const QByteArray& directory, kestrava::Subdirectories found) {
    // Counted for small directories too, so that a sort still running for an earlier directory is
    // dropped when it ends.
    ++shows_;
    const bool later = found.names.size() > kSortedAtOnce;
    std::vector<std::uint32_t> shown;
    kestrava::NameList names;
    if (later) {
        SortLater(std::move(found.names));
    } else {
        shown = readingOrder_.Of(found.names);
        names = std::move(found.names);
    }
    beginResetModel();
    directory_ = directory;
    path_ = directory.split('/');
    path_.removeAll(QByteArray());
    std::swap(names_, names);
    shown_.swap(shown);
    readError_ = found.error;
    sorting_ = later;
    endResetModel();
    // The old lines go here, after the view has let go of them.
}

void DirectoryLines::SortLater(kestrava::NameList names) {
    using Sorted = std::pair<kestrava::NameList, std::vector<std::uint32_t>>;
    auto* watcher = new QFutureWatcher<Sorted>(this);
    // The lambda keeps the count as it was when the sort began; if Show has run since, the result
    // is discarded. The watcher goes in either case.
    connect(watcher, &QFutureWatcher<Sorted>::finished, this, [this, watcher, show = shows_] {
        watcher->deleteLater();
        if (show == shows_) {
            Sorted sorted = watcher->future().takeResult();
            ShowSorted(std::move(sorted.first), std::move(sorted.second));
        }
    });
    // The collator is not shared between threads: the sort makes its own.
    watcher->setFuture(QtConcurrent::run([names = std::move(names), locale = ReadingLocale()] {
        std::vector<std::uint32_t> shown = ReadingOrder(locale).Of(names);
        return Sorted(std::move(names), std::move(shown));
    }));
}

void DirectoryLines::ShowSorted(kestrava::NameList names, std::vector<std::uint32_t> shown) {
    const int first = FirstSubdirectoryRow();
    sorting_ = false;
    if (shown.empty()) {
        return;
    }
    // For /a/b with 6,000 subdirectories, rows 3 to 6002 come in. An error row, if there is one,
    // moves down below them, since it is found as the last row.
    beginInsertRows({}, first, first + static_cast<int>(shown.size()) - 1);
    names_ = std::move(names);
    shown_ = std::move(shown);
    endInsertRows();
}

std::string_view DirectoryLines::NameOfLine(int row) const {
    // `row` must be a subdirectory's: neither a path row nor the error row has an entry in shown_.
    return names_[shown_[static_cast<std::size_t>(row - FirstSubdirectoryRow())]];
}

QByteArray DirectoryLines::DirectoryOfLine(int row) const {
    if (row < 0 || row >= rowCount() || IsErrorLine(row)) {
        return {};
    }
    if (row < FirstSubdirectoryRow()) {
        // Row 0 joins nothing and gives "/"; for /a/b/c, row 2 joins two components and gives
        // "/a/b".
        return "/" + path_.mid(0, row).join('/');
    }
    return Join(directory_, NameOfLine(row));
}

bool DirectoryLines::IsErrorLine(int row) const {
    return readError_ != 0 && row == rowCount() - 1;
}

int DirectoryLines::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) {
        return 0;
    }
    // /a/b with 3 subdirectories and a read error has 3 + 3 + 1 = 7 rows: the root is a row though
    // path_ leaves it out.
    return FirstSubdirectoryRow() + static_cast<int>(shown_.size()) + (readError_ != 0);
}

QVariant DirectoryLines::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    if (!index.isValid() || row >= rowCount()) {
        return {};
    }
    const bool onPath = row < FirstSubdirectoryRow();
    if (IsErrorLine(row)) {
        const QString reason = SystemErrorText(readError_);
        switch (role) {
            case Qt::DisplayRole:
                return tr("(не удалось прочитать: %1)").arg(reason);
            case Qt::ToolTipRole:
                return tr("Не удалось прочитать папку %1: %2").arg(Decoded(directory_), reason);
            case kDepthRole:
                return FirstSubdirectoryRow();
            default:
                return {};
        }
    }
    switch (role) {
        case Qt::DisplayRole:
            if (row == 0) {
                return QStringLiteral("/");
            }
            return onPath ? Decoded(path_[row - 1]) : Decoded(NameOfLine(row));
        case Qt::DecorationRole:
            return onPath ? openIcon_ : closedIcon_;
        case kDepthRole:
            // Path rows go one step deeper each, while subdirectories share one depth: under /a/b
            // they are all at 3.
            return std::min(row, FirstSubdirectoryRow());
        default:
            return {};
    }
}

Qt::ItemFlags DirectoryLines::flags(const QModelIndex& index) const {
    if (!index.isValid() || IsErrorLine(index.row())) {
        return Qt::NoItemFlags;  // drawn greyed, never selected nor opened
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
