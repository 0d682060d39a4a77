#include "preview_model.h"

#include <QColor>
#include <QFont>
#include <algorithm>
#include <cerrno>
#include <unordered_map>

#include "decoded_name.h"
#include "naming/portable_names.h"
#include "reason_text.h"
#include "run/batch_rename.h"
#include "run/name_holders.h"
#include "run/rename_plan.h"
#include "run/tree_walk.h"
#include "tags/remembered_tags.h"
#include "tags/taglib_tag_source.h"

namespace {

// The run would ask for the rename: the entry has a check box.
bool WouldRename(kestrava::Outcome outcome) {
    return outcome == kestrava::Outcome::Renamed || outcome == kestrava::Outcome::MayBeRefused ||
           outcome == kestrava::Outcome::LeftOut;
}

// Entries whose rename the run would ask for, checked.
std::size_t Asked(const kestrava::RunReport& report) {
    return report.renamed() + report.mayBeRefused();
}

// Parallel to `report` where names were made portable: for an entry refused because its new
// name is taken and no entry of the run takes it (`holders` empty), the name of an entry that
// keeps its own name and clashes with it on a stick. Empty when no entry is refused so.
std::vector<std::string_view> FindNameBearers(const kestrava::RunReport& report,
                                              const std::vector<std::string_view>& holders) {
    std::vector<std::size_t> refused;
    for (std::size_t i = 0; i < report.size(); ++i) {
        if (report[i].portable && report[i].reason == kestrava::Reason::TargetExists &&
            holders[i].empty()) {
            refused.push_back(i);
        }
    }
    if (refused.empty()) {
        return {};
    }
    std::unordered_multimap<std::string, std::string_view> kept;
    for (std::size_t i = 0; i < report.size(); ++i) {
        if (!WouldRename(report[i].outcome) || report[i].outcome == kestrava::Outcome::LeftOut) {
            kept.emplace(kestrava::PortableClashKey(report[i].name), report[i].name);
        }
    }
    std::vector<std::string_view> bearers(report.size());
    for (const std::size_t i : refused) {
        // The refused entry keeps its own name too, which may clash with its new one.
        const auto [first, last] = kept.equal_range(kestrava::PortableClashKey(report[i].newName));
        const auto other = std::find_if(
            first, last, [&](const auto& bearer) { return bearer.second != report[i].name; });
        if (other != last) {
            bearers[i] = other->second;
        }
    }
    return bearers;
}

}  // namespace

struct PreviewModel::Folder {
    std::string path;                  // relative to the chosen folder; "" for the chosen one
    kestrava::MemoryFileSystem names;  // as read, never renamed
    std::string namesPath;             // where `names` opens
    int error = 0;                     // why the folder could not be read
    // Over a tree, where the naming reads tags: the folder's own, each read once.
    std::unique_ptr<kestrava::TagLibTagSource> tagFiles;
    std::unique_ptr<kestrava::RememberedTags> tags;
    std::set<std::string, std::less<>> leftOut;
    kestrava::RunReport report;
    std::vector<std::string_view> holders;  // per entry, the entry bearing or taking its new name
    // Where names were made portable and an entry's new name clashes on a stick with a name an
    // entry of the run keeps: that entry's name; else empty, or no entries at all.
    std::vector<std::string_view> bearers;
};

PreviewModel::PreviewModel(QObject* parent) : QAbstractTableModel(parent) {}

PreviewModel::~PreviewModel() = default;

void PreviewModel::Reset(std::span<const std::string_view> masks,
                         const kestrava::RunChoices& choices) {
    folders_.clear();
    rows_.clear();
    masks_.assign(masks.begin(), masks.end());
    choices_ = choices;
}

int PreviewModel::Load(kestrava::FileSystem& source, const std::string& directoryPath,
                       std::span<const std::string_view> masks,
                       const kestrava::RunChoices& choices) {
    beginResetModel();
    Reset(masks, choices);
    tree_ = false;
    auto& folder = *folders_.emplace_back(std::make_unique<Folder>());
    folder.namesPath = directoryPath;
    folder.error = folder.names.CopyDirectory(source, directoryPath);
    if (folder.error == 0) {
        Preview(folder);
    }
    Lay();
    endResetModel();
    return folder.error;
}

int PreviewModel::LoadTree(kestrava::FileSystem& source, const std::string& rootPath,
                           std::span<const std::string_view> masks,
                           const kestrava::RunChoices& choices) {
    // Copies each folder's names as the walk meets it, in the order a run meets the folders.
    class Copier final : public kestrava::TreeVisitor {
    public:
        Copier(PreviewModel& model) : model_(model) {}
        void Visit(kestrava::FileSystem& fs, int handle, std::string_view path,
                   const kestrava::NameList& listing) override {
            Folder& folder = Add(path);
            folder.names.CopyListedDirectory(fs, handle, listing);
            if (kestrava::ReadsTags(model_.choices_.naming)) {
                folder.tagFiles = std::make_unique<kestrava::TagLibTagSource>(handle);
                folder.tags = std::make_unique<kestrava::RememberedTags>(*folder.tagFiles);
            }
            model_.Preview(folder);
        }
        void Skipped(std::string_view path, kestrava::FolderProblem problem, int error) override {
            if (problem == kestrava::FolderProblem::Unreadable) {
                Add(path).error = error;
            } else if (problem == kestrava::FolderProblem::ContainsItself) {
                Add(path).error = ELOOP;  // a loop of links, on the server
            }
        }

    private:
        Folder& Add(std::string_view path) {
            auto& folder = *model_.folders_.emplace_back(std::make_unique<Folder>());
            folder.path = path;
            return folder;
        }
        PreviewModel& model_;
    };

    beginResetModel();
    Reset(masks, choices);
    tree_ = true;
    Copier copier(*this);
    const int error = kestrava::WalkTree(source, rootPath, copier);
    Lay();
    endResetModel();
    return error;
}

void PreviewModel::Preview(Folder& folder) {
    // The run renames within its file system: each preview starts from the names as read.
    kestrava::MemoryFileSystem copy = folder.names;
    kestrava::RunChoices run = choices_;
    run.leftOut.assign(folder.leftOut.begin(), folder.leftOut.end());
    if (tree_) {
        run.tags = folder.tags.get();
    }
    kestrava::RunObserver silent;
    folder.report = kestrava::RenameBatch(copy, folder.namesPath, masks_, run, silent);
    folder.holders = kestrava::FindNameHolders(folder.report);
    folder.bearers = FindNameBearers(folder.report, folder.holders);
}

void PreviewModel::Lay() {
    rows_.clear();
    for (std::size_t f = 0; f < folders_.size(); ++f) {
        const Folder& folder = *folders_[f];
        // A tree's folders without entries of the type are left out, unless they could not
        // be read.
        if (tree_ && (folder.report.size() > 0 || folder.error != 0)) {
            rows_.push_back({f, kFolderLine});
        }
        for (std::size_t entry = 0; entry < folder.report.size(); ++entry) {
            rows_.push_back({f, entry});
        }
    }
}

void PreviewModel::Update(Folder& folder) {
    const std::size_t before = folder.report.size();
    Preview(folder);
    if (folder.report.size() == before) {
        // Rows stay in place: the same entries in the same order, only their fate changed.
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    } else {
        beginResetModel();
        Lay();
        endResetModel();
    }
    emit choiceChanged();
}

int PreviewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int PreviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

bool PreviewModel::IsFolderRow(int row) const {
    return row >= 0 && row < rowCount() &&
           rows_[static_cast<std::size_t>(row)].entry == kFolderLine;
}

QString PreviewModel::OutcomeText(const Folder& folder, std::size_t row) const {
    const QString fate = FateText(folder, row);
    const kestrava::EntryReport entry = folder.report[row];
    QString portable = DescribePortableChanges(entry);
    // Kept under a name a stick takes for one kept before it: one of the two would not copy.
    if (entry.portable && entry.portable->twinOf != kestrava::PortableNote::kNoTwin) {
        const QString twin = tr("на флешке одно имя с «%1»")
                                 .arg(Decoded(folder.report[entry.portable->twinOf].name));
        portable = portable.isEmpty() ? twin : portable + QStringLiteral("; ") + twin;
    }
    return portable.isEmpty() ? fate : fate + QStringLiteral("; ") + portable;
}

QString PreviewModel::FateText(const Folder& folder, std::size_t row) const {
    const kestrava::EntryReport entry = folder.report[row];
    // Why the track number is what it is: the album mode's words, or the padding's.
    const QString albumReason = entry.pad ? DescribePadReason(entry) : DescribeAlbumReason(entry);
    switch (entry.outcome) {
        case kestrava::Outcome::Renamed:
            return albumReason.isEmpty() ? tr("будет переименован")
                                         : tr("будет переименован: %1").arg(albumReason);
        case kestrava::Outcome::AlreadyClean:
            return albumReason.isEmpty() ? tr("уже чистое")
                                         : tr("имя остаётся: %1").arg(albumReason);
        case kestrava::Outcome::LeftOut:
            return tr("оставлен как есть");
        case kestrava::Outcome::MayBeRefused:
            return tr("может быть не переименован: %1").arg(DescribeReason(entry));
        case kestrava::Outcome::NotRenamed:
        case kestrava::Outcome::NotReached:
            break;
    }
    if (entry.reason != kestrava::Reason::TargetExists) {
        return tr("не будет переименован: %1").arg(DescribeReason(entry));
    }
    const std::string_view holder = folder.holders[row];
    if (!entry.portable) {
        return holder.empty()
                   ? tr("не будет переименован: это имя уже носит «%1»").arg(Decoded(entry.newName))
                   : tr("не будет переименован: это имя получит «%1»").arg(Decoded(holder));
    }
    // On a stick the name may differ from the one it clashes with in case, composition or
    // trailing dots: the entry that takes or bears it is named.
    if (!holder.empty()) {
        return tr("не будет переименован: на флешке это имя получит «%1»").arg(Decoded(holder));
    }
    const std::string_view bearer =
        folder.bearers.empty() ? std::string_view() : folder.bearers[row];
    return bearer.empty()
               ? tr("не будет переименован: на флешке это имя уже занято")
               : tr("не будет переименован: на флешке это имя уже носит «%1»").arg(Decoded(bearer));
}

QVariant PreviewModel::FolderData(const Folder& folder, int column, int role) const {
    const kestrava::RunReport& report = folder.report;
    switch (role) {
        case Qt::DisplayRole:
            if (column == CurrentName) {
                return folder.path.empty() ? QStringLiteral("./") : Decoded(folder.path) + '/';
            }
            if (column == Outcome) {
                return folder.error != 0
                           ? tr("папку не удалось прочитать: %1").arg(SystemErrorText(folder.error))
                           : tr("папка: будут переименованы %1 из %2")
                                 .arg(report.renamed())
                                 .arg(report.size());
            }
            return {};
        case Qt::CheckStateRole:
            if (column != CurrentName || Asked(report) + report.leftOut() == 0) {
                return {};
            }
            if (report.leftOut() == 0) {
                return Qt::Checked;
            }
            return Asked(report) == 0 ? Qt::Unchecked : Qt::PartiallyChecked;
        case Qt::FontRole: {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        case Qt::BackgroundRole:
            return QColor(232, 232, 232);
        case Qt::ForegroundRole:
            return folder.error != 0 ? QVariant(QColor(160, 0, 0)) : QVariant();
    }
    return {};
}

QVariant PreviewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const Row row = rows_[static_cast<std::size_t>(index.row())];
    const Folder& folder = *folders_[row.folder];
    if (row.entry == kFolderLine) {
        return FolderData(folder, index.column(), role);
    }
    const kestrava::EntryReport entry = folder.report[row.entry];
    const bool wouldRename = WouldRename(entry.outcome);
    switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
                case CurrentName:
                    return Decoded(entry.name);
                case NewName:
                    return Decoded(entry.newName);
                case Outcome:
                    return OutcomeText(folder, row.entry);
            }
            return {};
        case Qt::CheckStateRole:
            if (index.column() == CurrentName && wouldRename) {
                return entry.outcome == kestrava::Outcome::LeftOut ? Qt::Unchecked : Qt::Checked;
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
            return index.column() == Outcome ? OutcomeText(folder, row.entry) : QVariant();
    }
    return {};
}

bool PreviewModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || index.column() != CurrentName ||
        !(flags(index) & Qt::ItemIsUserCheckable)) {
        return false;
    }
    const Row row = rows_[static_cast<std::size_t>(index.row())];
    Folder& folder = *folders_[row.folder];
    const bool checked = value.value<Qt::CheckState>() == Qt::Checked;
    if (row.entry == kFolderLine) {
        if (checked) {
            folder.leftOut.clear();
            Update(folder);
        } else {
            ClearAll(folder);
        }
        return true;
    }
    const std::string name(folder.report[row.entry].name);
    if (checked) {
        folder.leftOut.erase(name);
    } else {
        folder.leftOut.insert(name);
    }
    Update(folder);
    return true;
}

Qt::ItemFlags PreviewModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (!index.isValid() || index.column() != CurrentName || index.row() >= rowCount()) {
        return flags;
    }
    const Row row = rows_[static_cast<std::size_t>(index.row())];
    const kestrava::RunReport& report = folders_[row.folder]->report;
    const bool checkable = row.entry == kFolderLine ? Asked(report) + report.leftOut() > 0
                                                    : WouldRename(report[row.entry].outcome);
    return checkable ? flags | Qt::ItemIsUserCheckable : flags;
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

void PreviewModel::ClearAll(Folder& folder) {
    // Leaving an entry out can free a name for another, which would then be renamed: clear
    // until none would be.
    while (Asked(folder.report) > 0) {
        for (std::size_t entry = 0; entry < folder.report.size(); ++entry) {
            const kestrava::Outcome outcome = folder.report[entry].outcome;
            if (outcome == kestrava::Outcome::Renamed ||
                outcome == kestrava::Outcome::MayBeRefused) {
                folder.leftOut.emplace(folder.report[entry].name);
            }
        }
        Update(folder);
    }
}

void PreviewModel::SetAllChecked(bool checked) {
    for (const std::unique_ptr<Folder>& folder : folders_) {
        if (!checked) {
            ClearAll(*folder);
        } else if (!folder->leftOut.empty()) {
            folder->leftOut.clear();
            Update(*folder);
        }
    }
}

std::vector<std::string> PreviewModel::LeftOut() const {
    if (folders_.empty()) {
        return {};
    }
    return {folders_.front()->leftOut.begin(), folders_.front()->leftOut.end()};
}

PreviewModel::LeftOutByFolder PreviewModel::LeftOutOfTree() const {
    LeftOutByFolder leftOut;
    for (const std::unique_ptr<Folder>& folder : folders_) {
        if (!folder->leftOut.empty()) {
            leftOut.emplace(folder->path, std::vector<std::string>(folder->leftOut.begin(),
                                                                   folder->leftOut.end()));
        }
    }
    return leftOut;
}

std::size_t PreviewModel::entries() const {
    std::size_t total = 0;
    for (const std::unique_ptr<Folder>& folder : folders_) {
        total += folder->report.size();
    }
    return total;
}

std::size_t PreviewModel::willBeRenamed() const {
    std::size_t total = 0;
    for (const std::unique_ptr<Folder>& folder : folders_) {
        total += folder->report.renamed();
    }
    return total;
}

std::size_t PreviewModel::mayBeRefused() const {
    std::size_t total = 0;
    for (const std::unique_ptr<Folder>& folder : folders_) {
        total += folder->report.mayBeRefused();
    }
    return total;
}

std::size_t PreviewModel::checkable() const {
    std::size_t total = 0;
    for (const std::unique_ptr<Folder>& folder : folders_) {
        total += Asked(folder->report) + folder->report.leftOut();
    }
    return total;
}
