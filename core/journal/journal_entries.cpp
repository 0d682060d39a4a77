#include "journal/journal_entries.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace kestrava {
namespace {

// A name with its folder: the same name in two folders is two entries.
std::string Where(std::size_t folder, std::string_view name) {
    std::string where = std::to_string(folder);
    where += '/';
    where += name;
    return where;
}

std::string Where(const JournalEntry& entry) {
    return Where(entry.folder, entry.newName);
}

}  // namespace

JournalEntryGatherer::JournalEntryGatherer(const JournalVersion& version, Journal& journal)
    : journal_(journal),
      tiesByOrder_(!version.reservationsNameTheirRename),
      foldersAtOnce_(version.foldersAtOnce) {}

bool JournalEntryGatherer::Add(RecordLine line) {
    using Kind = RecordLine::Kind;
    if (ended_) {
        return false;  // a run writes nothing after its end
    }
    if (line.kind == Kind::Placeholder) {
        return PlaceholderCreated(line);
    }
    GiveUpAnnouncements(line);
    switch (line.kind) {
        case Kind::Rename:
            AddRename(std::move(line.entry));
            return true;
        case Kind::Folder:
            return EnterFolder(line.up, line.down);
        case Kind::Reserving:
            return Announce(line);
        case Kind::Done:
        case Kind::Linking:
        case Kind::Linked:
            return AddStep(line.kind, line.renameLine.value_or(0));
        case Kind::End:
            ended_ = true;
            return true;
        case Kind::Placeholder:
            break;
    }
    return false;
}

void JournalEntryGatherer::Finish() {
    journal_.ended = ended_;
    // Announced with nothing after it about its folder: the run was cut short before it could
    // record whether the name was reserved.
    for (Reservation& announced : announced_) {
        if (!TakenByAnEarlierRename(announced)) {
            announced.entry.announcedLast = true;
            AddPlaceholder(std::move(announced));
        }
    }
    announced_.clear();
    ForgetLinksToTakenNames();
    for (JournalEntry& entry : journal_.entries) {
        if (ended_ && entry.record == JournalRecord::Rename && entry.made == RenameMade::Unknown) {
            entry.made = RenameMade::NotMade;
        }
    }
    for (const auto& [placeholder, rename] : reservedFor_) {
        journal_.entries[placeholder].oldName = journal_.entries[rename].oldName;
        journal_.entries[placeholder].made = journal_.entries[rename].made;
    }
    ForgetGivenUpReservationsOfTakenNames();
}

// A name that a rename of the run took after all (a later mask's) bears that rename's entry,
// never an empty one of a reservation given up.
void JournalEntryGatherer::ForgetGivenUpReservationsOfTakenNames() {
    if (givenUp_.empty()) {
        return;
    }
    std::unordered_set<std::string> taken;
    for (const JournalEntry& entry : journal_.entries) {
        if (entry.record == JournalRecord::Rename &&
            (entry.made == RenameMade::Made || entry.linked)) {
            taken.insert(Where(entry));
        }
    }
    std::vector<bool> forgotten(journal_.entries.size(), false);
    bool any = false;
    for (const std::size_t at : givenUp_) {
        if (taken.count(Where(journal_.entries[at])) != 0) {
            forgotten[at] = any = true;
        }
    }
    if (!any) {
        return;
    }
    std::vector<JournalEntry> kept;
    kept.reserve(journal_.entries.size());
    for (std::size_t i = 0; i < journal_.entries.size(); ++i) {
        if (!forgotten[i]) {
            kept.push_back(std::move(journal_.entries[i]));
        }
    }
    journal_.entries = std::move(kept);
}

// A "done", "linking" or "linked" line about the n-th rename line.
bool JournalEntryGatherer::AddStep(RecordLine::Kind kind, std::uint64_t renameLine) {
    if (renameLine >= renames_.size()) {
        return false;
    }
    JournalEntry& rename = journal_.entries[renames_[renameLine]];
    if (kind == RecordLine::Kind::Done) {
        rename.made = RenameMade::Made;
    } else if (kind == RecordLine::Kind::Linking) {
        rename.linking = true;
    } else if (!rename.linking) {
        return false;  // linked without the intent to link
    } else {
        rename.linked = true;
    }
    return true;
}

bool JournalEntryGatherer::EnterFolder(std::size_t up, std::vector<std::string>& down) {
    for (; up > 0; --up) {
        if (folder_ == 0) {
            return false;  // above the journal's directory
        }
        folder_ = journal_.folders[folder_].parent;
    }
    for (std::string& name : down) {
        const auto known = children_.try_emplace(Where(folder_, name), journal_.folders.size());
        if (known.second) {
            journal_.folders.push_back({folder_, std::move(name)});
        }
        folder_ = known.first->second;
    }
    return true;
}

void JournalEntryGatherer::AddRename(JournalEntry entry) {
    entry.folder = folder_;
    renames_.push_back(journal_.entries.size());
    if (tiesByOrder_) {
        untied_[Where(entry)].push_back(journal_.entries.size());
    }
    journal_.entries.push_back(std::move(entry));
}

// A reservation that names its rename must name one of the folder at hand, to that very name.
// One that names none reserved for the renames to its name in their order: the first such
// rename not yet tied to a reservation.
bool JournalEntryGatherer::TieReservation(RecordLine& line, Reservation& reservation) const {
    reservation.entry = std::move(line.entry);
    reservation.entry.folder = folder_;
    if (!line.renameLine) {
        return true;
    }
    if (*line.renameLine >= renames_.size()) {
        return false;
    }
    reservation.rename = renames_[*line.renameLine];
    return NamesItsRename(reservation);
}

bool JournalEntryGatherer::NamesItsRename(const Reservation& reservation) const {
    const JournalEntry& rename = journal_.entries[*reservation.rename];
    return rename.folder == reservation.entry.folder && rename.newName == reservation.entry.newName;
}

bool JournalEntryGatherer::Announce(RecordLine& line) {
    Reservation reservation;
    if (!TieReservation(line, reservation)) {
        return false;
    }
    announced_.push_back(std::move(reservation));
    return true;
}

bool JournalEntryGatherer::PlaceholderCreated(RecordLine& line) {
    Reservation reservation;
    if (!TieReservation(line, reservation)) {
        return false;
    }
    // The placeholder a "reserving" line announced, now with its identity; any other
    // announcement it ends is given up.
    for (std::size_t i = 0; i < announced_.size();) {
        const Reservation& announced = announced_[i];
        const bool itsOwn = announced.rename == reservation.rename &&
                            announced.entry.folder == reservation.entry.folder &&
                            announced.entry.newName == reservation.entry.newName;
        if (itsOwn) {
            announced_.erase(announced_.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (!foldersAtOnce_ || announced.entry.folder == reservation.entry.folder) {
            GiveUpAnnouncement(i);
        } else {
            ++i;
        }
    }
    AddPlaceholder(std::move(reservation));
    return true;
}

// Anything but its placeholder after an announcement (with folders at once: anything about its
// folder): the name was taken, and the announcement given up with the rename it was for.
void JournalEntryGatherer::GiveUpAnnouncements(const RecordLine& line) {
    const std::optional<std::size_t> about = FolderOf(line);
    for (std::size_t i = 0; i < announced_.size();) {
        const bool ends = !foldersAtOnce_ || line.kind == RecordLine::Kind::End ||
                          (about && announced_[i].entry.folder == *about);
        if (ends) {
            GiveUpAnnouncement(i);
        } else {
            ++i;
        }
    }
}

void JournalEntryGatherer::GiveUpAnnouncement(std::size_t at) {
    Reservation& announced = announced_[at];
    if (!announced.rename) {
        const auto untied = untied_.find(Where(announced.entry));
        if (untied != untied_.end() && !untied->second.empty()) {
            untied->second.erase(untied->second.begin());
        }
    } else if (!TakenByAnEarlierRename(announced)) {
        // Kept where it stands among the entries, so that undo reaches its folder in its turn.
        announced.entry.givenUp = true;
        givenUp_.push_back(journal_.entries.size());
        reservedFor_.emplace_back(journal_.entries.size(), *announced.rename);
        journal_.entries.push_back(std::move(announced.entry));
    }
    announced_.erase(announced_.begin() + static_cast<std::ptrdiff_t>(at));
}

std::optional<std::size_t> JournalEntryGatherer::FolderOf(const RecordLine& line) const {
    using Kind = RecordLine::Kind;
    switch (line.kind) {
        case Kind::Rename:
        case Kind::Reserving:
        case Kind::Placeholder:
            return folder_;
        case Kind::Done:
        case Kind::Linking:
        case Kind::Linked: {
            const std::uint64_t n = line.renameLine.value_or(0);
            if (n < renames_.size()) {
                return journal_.entries[renames_[n]].folder;
            }
            return std::nullopt;
        }
        case Kind::Folder:
        case Kind::End:
            break;
    }
    return std::nullopt;
}

// A link to a name an earlier rename of the run had already made, or linked, was refused:
// whatever bears that name is the earlier rename's file, never a second name of this one.
void JournalEntryGatherer::ForgetLinksToTakenNames() {
    std::unordered_set<std::string> taken;
    for (JournalEntry& entry : journal_.entries) {
        if (entry.record != JournalRecord::Rename) {
            continue;
        }
        std::string where = Where(entry);
        if (entry.linking && !entry.linked && taken.count(where) != 0) {
            entry.linking = false;
        }
        if (entry.made == RenameMade::Made || entry.linked) {
            taken.insert(std::move(where));
        }
    }
}

// Whether a rename before the reservation's was made to its name: the name was taken then, and
// no placeholder of this reservation can bear it.
bool JournalEntryGatherer::TakenByAnEarlierRename(const Reservation& reservation) const {
    return std::any_of(
        journal_.entries.begin(), journal_.entries.end(), [&](const JournalEntry& entry) {
            return entry.record == JournalRecord::Rename && entry.made == RenameMade::Made &&
                   entry.folder == reservation.entry.folder &&
                   entry.newName == reservation.entry.newName;
        });
}

void JournalEntryGatherer::AddPlaceholder(Reservation reservation) {
    if (!reservation.rename) {
        const auto untied = untied_.find(Where(reservation.entry));
        if (untied != untied_.end() && !untied->second.empty()) {
            reservation.rename = untied->second.front();
            untied->second.erase(untied->second.begin());
        }
    }
    if (reservation.rename) {
        journal_.entries[*reservation.rename].reserved = true;
        reservedFor_.emplace_back(journal_.entries.size(), *reservation.rename);
    }
    journal_.entries.push_back(std::move(reservation.entry));
}

}  // namespace kestrava
