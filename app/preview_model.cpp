/*
 * Serves the preview table from two lists: folders that each own their names, cleared entries and
 * last run report, and flat rows that point into them by index. A new preview starts with `Begin`,
 * then takes folders through `Add` as they are read. A check box edit goes through `setData`,
 * changes the folder's set of left-out names and runs that folder alone again, after which the
 * views are told to redraw and `choiceChanged` is emitted. Cell texts, colours and check states
 * are worked out from the current report on request, so a rerun leaves no display state to keep in
 * step.
 */
#include "preview_model.h"

#include <QColor>
#include <QFont>
#include <algorithm>

#include "decoded_name.h"
#include "reason_text.h"

namespace {

// Entries whose rename the run would ask for, checked.
std::size_t Asked(const kestrava::RunReport& report) {
    // Left-out entries are not counted here; callers that want all the check boxes add
    // `leftOut()`.
    return report.renamed() + report.mayBeRefused();
}

}  // namespace

PreviewModel::PreviewModel(QObject* parent) : QAbstractTableModel(parent) {}

PreviewModel::~PreviewModel() = default;

// The masks are kept as views and the choices as a copy, pointers included, because each later
// change of a check box runs the rename again with them. What they point to has to live that long.
void PreviewModel::Begin(std::span<const std::string_view> masks,
                         const kestrava::RunChoices& choices, bool tree) {
    beginResetModel();
    folders_.clear();
    rows_.clear();
    masks_.assign(masks.begin(), masks.end());
    choices_ = choices;
    tree_ = tree;
    endResetModel();
}

// The new rows are laid out apart first, since Qt must be told their range before `rows_` changes.
// With 10 rows shown and 3 added, the range is 10 to 12. When nothing is added, the insertion is
// skipped, as its last row would come before its first. `choiceChanged` is emitted either way.
void PreviewModel::Add(std::vector<std::unique_ptr<PreviewFolder>> folders) {
    const std::size_t first = folders_.size();
    for (std::unique_ptr<PreviewFolder>& folder : folders) {
        folders_.push_back(std::move(folder));
    }
    std::vector<Row> added;
    Lay(first, added);
    if (!added.empty()) {
        const int firstRow = rowCount();
        beginInsertRows({}, firstRow, firstRow + static_cast<int>(added.size()) - 1);
        rows_.insert(rows_.end(), added.begin(), added.end());
        endInsertRows();
    }
    emit choiceChanged();
}

void PreviewModel::Preview(Folder& folder) {
    kestrava::RunObserver silent;
    RunPreview(folder, masks_, choices_, silent);
}

// Appends rows as pairs of a folder's index and an entry's index. Over a tree with a folder of two
// entries, an empty one and an unreadable one, the rows are (0, line), (0, 0), (0, 1), (2, line):
// a skipped folder still keeps its index, so rows must not be used to count folders.
void PreviewModel::Lay(std::size_t first, std::vector<Row>& rows) const {
    for (std::size_t f = first; f < folders_.size(); ++f) {
        const Folder& folder = *folders_[f];
        // A tree's folders without entries of the type are left out, unless they could not
        // be read.
        if (tree_ && (folder.report.size() > 0 || folder.error != 0)) {
            rows.push_back({f, kFolderLine});
        }
        for (std::size_t entry = 0; entry < folder.report.size(); ++entry) {
            rows.push_back({f, entry});
        }
    }
}

// Call this after changing `folder.leftOut`. Rows hold indexes rather than entries, so they stay
// valid while the report keeps its size; if the size changes, all rows are laid again, because
// those of later folders shift too.
void PreviewModel::Update(Folder& folder) {
    const std::size_t before = folder.report.size();
    Preview(folder);
    if (folder.report.size() == before) {
        // Rows stay in place: the same entries in the same order, only their fate changed.
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    } else {
        beginResetModel();
        rows_.clear();
        Lay(0, rows_);
        endResetModel();
    }
    emit choiceChanged();
}

// Zero under a valid parent, as Qt expects of a flat table, whose cells have no children.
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

// `row` is the entry's index in its folder's report, not a table row. `twinOf` is an index into
// that same report.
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

// The outcome settles the text for entries that are renamed, clean, left out or possibly refused.
// The others fall out of the switch and are told by reason, where a taken name gets its own
// wording so that the other entry can be named.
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
    // `holders` runs parallel to the report. An empty holder means no entry of the run takes the
    // name, so the file bearing it now bears exactly the new name, which is what gets quoted.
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
    // Unlike `holders`, `bearers` has no elements at all when no entry of the folder needed one,
    // so it is tested before being indexed.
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
        case Qt::ToolTipRole:  // the whole text of a cell cut short
            if (column == CurrentName) {
                return folder.path.empty() ? QStringLiteral("./") : Decoded(folder.path) + '/';
            }
            if (column == Outcome) {
                // Renames that may be refused are left out of the first number, though their
                // entries are checked.
                return folder.error != 0
                           ? tr("папку не удалось прочитать: %1").arg(SystemErrorText(folder.error))
                           : tr("папка: будут переименованы %1 из %2")
                                 .arg(report.renamed())
                                 .arg(report.size());
            }
            return {};
        case Qt::CheckStateRole:
            // Without an entry to choose, the folder gets no check box. Otherwise three entries
            // asked for give a checked box, two asked for and one left out a partly checked one,
            // and three left out an unchecked one.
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
            // A left-out entry still counts as one that would be renamed, so it keeps its box,
            // unchecked, and can be chosen again.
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
        case Qt::ToolTipRole: {
            // The whole text of a cell cut short, after the warning of a marked line.
            const QString text = data(index, Qt::DisplayRole).toString();
            if (wouldRename && entry.LosesMoreThanTrackNumber()) {
                return tr("Уходит больше, чем номер дорожки: проверьте новое имя.") + '\n' + text;
            }
            return text;
        }
    }
    return {};
}

// The test of `flags` also turns away rows out of range, so `rows_` can be indexed after it. Views
// learn of the change through `Update`, which covers the whole table: one entry's choice can
// change the fate of others and the state of the folder's box.
bool PreviewModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || index.column() != CurrentName ||
        !(flags(index) & Qt::ItemIsUserCheckable)) {
        return false;
    }
    const Row row = rows_[static_cast<std::size_t>(index.row())];
    Folder& folder = *folders_[row.folder];
    // A partly checked value counts as cleared here.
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
    // A copy, since the set of left-out names has to outlast the report the name comes from, which
    // `Update` replaces.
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
    // The folder line is tested first because its `entry` is a marker, far beyond the report's
    // end. The condition matches the one by which `data` shows a check box.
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
        // The names are gathered over the whole report before the rerun replaces it. If two
        // entries want the same new name, the first pass clears the one that gets it; the rerun
        // may then grant it to the second, which the next pass clears.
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

// Folders with nothing left out are not run again when checking. Each rerun emits `choiceChanged`,
// so listeners may hear it many times in one call.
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

// Reads the first folder alone, which suits a run without a tree; the result is empty until a
// folder has been added.
std::vector<std::string> PreviewModel::LeftOut() const {
    if (folders_.empty()) {
        return {};
    }
    return {folders_.front()->leftOut.begin(), folders_.front()->leftOut.end()};
}

// Folders where nothing was cleared are absent from the map. The chosen folder's key is the empty
// path.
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

// Counts entries, not table rows: over a tree, `rowCount` is larger by the folder lines shown.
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

// Includes entries already cleared, so clearing everything does not bring the count to zero.
std::size_t PreviewModel::checkable() const {
    std::size_t total = 0;
    for (const std::unique_ptr<Folder>& folder : folders_) {
        total += Asked(folder->report) + folder->report.leftOut();
    }
    return total;
}
