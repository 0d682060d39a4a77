#include "preview_model.h"

#include <QColor>

#include "batch_rename.h"
#include "decoded_name.h"
#include "name_holders.h"
#include "reason_text.h"

namespace {

bool WouldRename(kestrava::Outcome outcome) {
    return outcome == kestrava::Outcome::Renamed || outcome == kestrava::Outcome::LeftOut;
}

}  // namespace

PreviewModel::PreviewModel(QObject* parent) : QAbstractTableModel(parent) {}

int PreviewModel::Load(kestrava::FileSystem& source, const std::string& directoryPath,
                       std::span<const std::string_view> masks,
                       const kestrava::RunOptions& options) {
    beginResetModel();
    directory_ = kestrava::MemoryFileSystem();
    directoryPath_ = directoryPath;
    masks_.assign(masks.begin(), masks.end());
    options_ = options;
    leftOut_.clear();
    const int error = directory_.CopyDirectory(source, directoryPath);
    report_ = error == 0 ? Preview() : kestrava::RunReport();
    holders_ = kestrava::FindNameHolders(report_);
    endResetModel();
    return error;
}

kestrava::RunReport PreviewModel::Preview() {
    // The run renames within its file system: each preview starts from the names as read.
    kestrava::MemoryFileSystem copy = directory_;
    options_.leftOut.assign(leftOut_.begin(), leftOut_.end());
    kestrava::RunObserver silent;
    return kestrava::RenameBatch(copy, directoryPath_, masks_, options_, silent);
}

void PreviewModel::Update() {
    kestrava::RunReport report = Preview();
    if (report.size() == report_.size()) {
        // Rows stay in place: the same entries in the same order, only their fate changed.
        report_ = std::move(report);
        holders_ = kestrava::FindNameHolders(report_);
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    } else {
        beginResetModel();
        report_ = std::move(report);
        holders_ = kestrava::FindNameHolders(report_);
        endResetModel();
    }
    emit choiceChanged();
}

int PreviewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(report_.size());
}

int PreviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString PreviewModel::OutcomeText(int row) const {
    const kestrava::EntryReport entry = report_[static_cast<std::size_t>(row)];
    const QString albumReason = DescribeAlbumReason(entry);
    switch (entry.outcome) {
        case kestrava::Outcome::Renamed:
            return albumReason.isEmpty() ? tr("будет переименован")
                                         : tr("будет переименован: %1").arg(albumReason);
        case kestrava::Outcome::AlreadyClean:
            return albumReason.isEmpty() ? tr("уже чистое")
                                         : tr("имя остаётся: %1").arg(albumReason);
        case kestrava::Outcome::LeftOut:
            return tr("оставлен как есть");
        case kestrava::Outcome::NotRenamed:
        case kestrava::Outcome::NotReached:
            break;
    }
    if (entry.reason == kestrava::Reason::TargetExists) {
        const std::string_view holder = holders_[static_cast<std::size_t>(row)];
        return holder.empty()
                   ? tr("не будет переименован: это имя уже носит «%1»").arg(Decoded(entry.newName))
                   : tr("не будет переименован: это имя получит «%1»").arg(Decoded(holder));
    }
    return tr("не будет переименован: %1").arg(DescribeReason(entry));
}

QVariant PreviewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const kestrava::EntryReport entry = report_[static_cast<std::size_t>(index.row())];
    const bool wouldRename = WouldRename(entry.outcome);
    switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
                case CurrentName:
                    return Decoded(entry.name);
                case NewName:
                    return Decoded(entry.newName);
                case Outcome:
                    return OutcomeText(index.row());
            }
            return {};
        case Qt::CheckStateRole:
            if (index.column() == CurrentName && wouldRename) {
                return entry.outcome == kestrava::Outcome::Renamed ? Qt::Checked : Qt::Unchecked;
            }
            return {};
        case Qt::BackgroundRole:
            if (wouldRename && entry.LosesMoreThanTrackNumber()) {
                return QColor(255, 228, 160);
            }
            return {};
        case Qt::ForegroundRole:
            if (entry.outcome == kestrava::Outcome::NotRenamed) {
                return QColor(160, 0, 0);
            }
            return {};
        case Qt::ToolTipRole:
            if (wouldRename && entry.LosesMoreThanTrackNumber()) {
                return tr("Уходит больше, чем номер дорожки: проверьте новое имя.");
            }
            return index.column() == Outcome ? OutcomeText(index.row()) : QVariant();
    }
    return {};
}

bool PreviewModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || index.column() != CurrentName ||
        !(flags(index) & Qt::ItemIsUserCheckable)) {
        return false;
    }
    const std::string name(report_[static_cast<std::size_t>(index.row())].name);
    if (value.value<Qt::CheckState>() == Qt::Checked) {
        leftOut_.erase(name);
    } else {
        leftOut_.insert(name);
    }
    Update();
    return true;
}

Qt::ItemFlags PreviewModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == CurrentName &&
        WouldRename(report_[static_cast<std::size_t>(index.row())].outcome)) {
        flags |= Qt::ItemIsUserCheckable;
    }
    return flags;
}

QVariant PreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
        case CurrentName:
            return tr("Имя сейчас");
        case NewName:
            return tr("Новое имя");
        case Outcome:
            return tr("Что будет");
    }
    return {};
}

void PreviewModel::SetAllChecked(bool checked) {
    if (checked) {
        leftOut_.clear();
        Update();
        return;
    }
    // Leaving an entry out can free a name for another, which would then be renamed: clear
    // until none would be.
    while (report_.renamed() > 0) {
        for (std::size_t row = 0; row < report_.size(); ++row) {
            if (report_[row].outcome == kestrava::Outcome::Renamed) {
                leftOut_.emplace(report_[row].name);
            }
        }
        Update();
    }
}

std::vector<std::string> PreviewModel::LeftOut() const {
    return {leftOut_.begin(), leftOut_.end()};
}
