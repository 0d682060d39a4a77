#include "directory_lines.h"

#include <QFile>
#include <QLocale>
#include <algorithm>
#include <cstring>

#include "decoded_name.h"

namespace {

QByteArray Join(const QByteArray& directory, std::string_view name) {
    QByteArray path = directory;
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
    std::vector<std::uint32_t> shown = readingOrder_.Of(found.names);
    beginResetModel();
    directory_ = directory;
    path_ = directory.split('/');
    path_.removeAll(QByteArray());
    std::swap(names_, found.names);
    shown_.swap(shown);
    readError_ = found.error;
    endResetModel();
    // The old lines go here, after the view has let go of them.
}

std::string_view DirectoryLines::NameOfLine(int row) const {
    return names_[shown_[static_cast<std::size_t>(row - FirstSubdirectoryRow())]];
}

QByteArray DirectoryLines::DirectoryOfLine(int row) const {
    if (row < 0 || row >= rowCount() || IsErrorLine(row)) {
        return {};
    }
    if (row < FirstSubdirectoryRow()) {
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
    return FirstSubdirectoryRow() + static_cast<int>(shown_.size()) + (readError_ != 0);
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
            return onPath ? QFile::decodeName(path_[row - 1]) : Decoded(NameOfLine(row));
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
