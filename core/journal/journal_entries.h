// Gathers a journal's record lines, whatever their version, into its entries: keeps the folder
// the lines are about, ties each placeholder to the rename it reserved a name for and each
// "done", "linking" and "linked" line to its rename, and passes on what the end of the run tells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "journal/journal.h"
#include "journal/journal_versions.h"

namespace kestrava {

class JournalEntryGatherer {
public:
    JournalEntryGatherer(const JournalVersion& version, Journal& journal);

    // Adds what the next line says; false when a run writes no such line there (after the end,
    // about a rename line not yet written, above the journal's directory, ...).
    bool Add(RecordLine line);

    // Once every line is read: what the end of the run tells, passed on to the placeholders.
    void Finish();

private:
    // A placeholder with the rename whose new name it reserved, where the journal names one.
    struct Reservation {
        JournalEntry entry;
        std::optional<std::size_t> rename;
    };

    bool AddStep(RecordLine::Kind kind, std::uint64_t renameLine);
    bool EnterFolder(std::size_t up, std::vector<std::string>& down);
    void AddRename(JournalEntry entry);
    bool Announce(RecordLine& line);
    bool PlaceholderCreated(RecordLine& line);
    void AddPlaceholder(Reservation reservation);

    // The reservation of `line`, in the folder at hand, tied to the rename line it names.
    bool TieReservation(RecordLine& line, Reservation& reservation) const;
    bool NamesItsRename(const Reservation& reservation) const;
    // Gives up the announcements the line `line` ends: any, or (folders at once) that of the
    // folder it is about.
    void GiveUpAnnouncements(const RecordLine& line);
    void GiveUpAnnouncement(std::size_t at);
    // The folder a line is about, where it is about one.
    std::optional<std::size_t> FolderOf(const RecordLine& line) const;
    void ForgetLinksToTakenNames();
    bool TakenByAnEarlierRename(const Reservation& reservation) const;
    void ForgetGivenUpReservationsOfTakenNames();

    Journal& journal_;
    bool tiesByOrder_;
    bool ended_ = false;
    std::size_t folder_ = 0;                                 // the folder of the lines read now
    std::unordered_map<std::string, std::size_t> children_;  // folders by Where
    std::vector<std::size_t> renames_;                       // the entry of each rename line
    // Where reservations name no rename line: by Where, the renames to that name no reservation
    // was tied to yet.
    std::unordered_map<std::string, std::vector<std::size_t>> untied_;
    std::vector<std::pair<std::size_t, std::size_t>> reservedFor_;  // placeholder, rename
    bool foldersAtOnce_;
    // Reservations not yet followed by their placeholders, in the order announced: at most one,
    // or with folders at once one a folder.
    std::vector<Reservation> announced_;
    std::vector<std::size_t> givenUp_;  // the entries of reservations given up
};

}  // namespace kestrava
