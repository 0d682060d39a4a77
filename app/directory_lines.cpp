#include "directory_lines.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QFile>
#include <QLocale>
#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

QByteArray Join(const QByteArray& directory, std::string_view name) {
    QByteArray path = directory;
    if (!path.endsWith('/')) {
        path += '/';
    }
    return path.append(name.data(), static_cast<qsizetype>(name.size()));
}

QString Decoded(std::string_view name) {
    return QFile::decodeName(QByteArray(name.data(), static_cast<qsizetype>(name.size())));
}

// The language whose reading order sorts the names: the user's, or where the system names none
// (the C locale, which compares code points) the common order of the Latin script.
QLocale ReadingLocale() {
    const QLocale system;
    return system.language() == QLocale::C ? QLocale(QLocale::English) : system;
}

// Orders names as a person reads them: by letters, case aside, numbers by value ("Disc 2"
// before "Disc 10"); names that read alike by their bytes. Each name's sort key is made once.
std::vector<std::size_t> ReadingOrder(const kestrava::NameList& names,
                                      const std::vector<QString>& shown) {
    QCollator collator(ReadingLocale());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(shown.size());
    for (const QString& name : shown) {
        keys.push_back(collator.sortKey(name));
    }
    std::vector<std::size_t> order(names.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int byReading = keys[a].compare(keys[b]);
        return byReading != 0 ? byReading < 0 : names[a] < names[b];
    });
    return order;
}

}  // namespace

DirectoryLines::DirectoryLines(QIcon openIcon, QIcon closedIcon, QObject* parent)
    : QAbstractListModel(parent),
      openIcon_(std::move(openIcon)),
      closedIcon_(std::move(closedIcon)) {}

void DirectoryLines::Show(const QByteArray& directory, kestrava::Subdirectories found) {
    std::vector<QString> shown;
    shown.reserve(found.names.size());
    for (std::size_t i = 0; i < found.names.size(); ++i) {
        shown.push_back(Decoded(found.names[i]));
    }
    kestrava::NameList names;
    std::vector<QString> shownNames;
    shownNames.reserve(shown.size());
    for (const std::size_t i : ReadingOrder(found.names, shown)) {
        names.Add(found.names[i]);
        shownNames.push_back(std::move(shown[i]));
    }

    beginResetModel();
    directory_ = directory;
    path_ = directory.split('/');
    path_.removeAll(QByteArray());
    names_ = std::move(names);
    shownNames_.swap(shownNames);
    readError_ = found.error;
    endResetModel();
    // The old lines go here, after the view has let go of them.
}

QByteArray DirectoryLines::DirectoryOfLine(int row) const {
    if (row < 0 || row >= rowCount() || IsErrorLine(row)) {
        return {};
    }
    if (row < FirstSubdirectoryRow()) {
        return "/" + path_.mid(0, row).join('/');
    }
    return Join(directory_, names_[static_cast<std::size_t>(row - FirstSubdirectoryRow())]);
}

bool DirectoryLines::IsErrorLine(int row) const {
    return readError_ != 0 && row == rowCount() - 1;
}

int DirectoryLines::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) {
        return 0;
    }
    return FirstSubdirectoryRow() + static_cast<int>(shownNames_.size()) + (readError_ != 0);
}

QVariant DirectoryLines::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    if (!index.isValid() || row >= rowCount()) {
        return {};
    }
    const bool onPath = row < FirstSubdirectoryRow();
    if (IsErrorLine(row)) {
        const QString reason = QString::fromLocal8Bit(std::strerror(readError_));
        switch (role) {
            case Qt::DisplayRole:
                return QStringLiteral("(не удалось прочитать: %1)").arg(reason);
            case Qt::ToolTipRole:
                return QStringLiteral("Не удалось прочитать папку %1: %2")
                    .arg(QFile::decodeName(directory_), reason);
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
            return onPath ? QFile::decodeName(path_[row - 1])
                          : shownNames_[static_cast<std::size_t>(row - FirstSubdirectoryRow())];
        case Qt::DecorationRole:
            return onPath ? openIcon_ : closedIcon_;
        case kDepthRole:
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
