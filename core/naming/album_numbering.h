// The album numbering: each name of one folder loses its track number and nothing else, as
// learnt from the folder's names taken together. This header is the one place that defines the
// rule; the default rule (CleanFileName) is untouched by it.
//
// The rule, over all the names of one folder at once:
//  1. With "%20" replacement chosen, each "%20" of a name becomes a space first.
//  2. Each name's track token and separator are read as track_token.h says (ReadTrackToken):
//     "07 - ", "01. ", "1.01 ", "1-07 ", "CD2 - 07 - ", "Disc 1 - 07 ", "A1 ", "[07] ", "(07) ",
//     "Track 07 - ". A name with none keeps its name.
//  3. The folder's shape is the token kind and exact separator that the most names share (of
//     equals, the first by kind and separator bytes: the names' order does not matter). It
//     counts when the names that read as that shape (ReadTrackTokenAs: "07-7 Days" reads as
//     "NN-" in a folder of "NN-Title") are at least two and more than half of all the names.
//  4. Their numbers are the folder's track numbers when they look like track numbers: distinct
//     within each disc (or side), and in every disc either running from about 1 (the smallest
//     is at most 2, and at least half of 1 to the largest is there) or, over the whole folder,
//     zero-padded to one width ("03", "07", "11"). Three-digit numbers that fail this are read
//     once more as disc and track ("101", "102", "201": discs 1 and 2).
//     Each name of such a folder that reads as its shape loses exactly its token and separator.
//  5. Any other name with a token is in doubt (a name alone in its folder always is: there is no
//     numbering to learn). It loses its token and separator only on the
//     evidence IsEvidentTrackNumber accepts ("07 Title", "7 - Title", "1-07 Title", "CD1 - 07",
//     "[07]"); so "7 Days.mp3", "1.5 Hours.mp3", "A4 Paper.mp3" keep their names, while
//     "1984.mp3", "2015 song.mp3", "80s hits.mp3" and "20,000 Leagues.mp3" have no token at all.
//     Where the caller gave the file's tags: a title or artist tag that begins, standing on its
//     own, before the cut moves the cut back to it (to the name's start when that would leave a
//     leading '.'); else a track number tag equal to the token's track number removes the token
//     even without evidence.
//  6. The result must be stable: the rule is run again on the folder's new names. Names it would
//     change again keep their names (after "%20", token kept); if the folder would still change,
//     every name keeps its name exactly. So the rule, run on its own result, renames nothing
//     (for the same tags of the same files).
// A new name is therefore always the end of the name (after "%20"): never empty, never longer,
// never a byte added, and never starting with '.' unless the name itself does.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "naming/name_list.h"
#include "naming/naming_choices.h"
#include "tags/tag_source.h"

namespace kestrava {

// What a file's own tags say, read by the caller for a name the rule is in doubt about.
struct AlbumTags {
    std::optional<unsigned> trackNumber;  // the track number tag ("5" or "5/12" gives 5)
    EntryTags text;                       // the title and artist tags
};

// The track number a name lost: disc 0 and side 0 when the token had none.
struct AlbumTrack {
    std::uint16_t disc;
    char side;  // 'A'...'H' for a vinyl side
    std::uint16_t number;
};

// Why the new name differs from the default rule's; None when it does not.
enum class AlbumReason : std::uint8_t {
    None,
    TrackNumberOnly,      // only the track number and its separator went
    NoTrackNumber,        // kept: nothing at its front reads as a track number
    NotFolderNumbering,   // kept: its number does not fit the folder's numbering, nothing else
                          // marks it as a track number
    AloneInFolder,        // kept: the folder has no other name to learn a numbering from, and
                          // nothing else marks it as a track number
    KeptByTitle,          // the title tag kept what follows
    KeptByArtist,         // the artist tag kept what follows
    ConfirmedByTrackTag,  // the track number tag said the token is the track number
    WouldChangeAgain,     // kept: its new name would be cleaned again on a second run
};

struct AlbumEntry {
    std::optional<AlbumTrack> track;  // the track number removed, if any
    AlbumReason reason;
    bool inDoubt;  // not settled by the folder's numbering: tags could change its new name
};

// Parallel to the names given.
struct AlbumNumbering {
    NameList newNames;
    std::vector<AlbumEntry> entries;
};

// How the rule's first pass (steps 2 to 5) reads one name, before step 6 settles what it takes
// away: for a naming step that keeps the track number where it stands.
struct TrackReading {
    std::optional<AlbumTrack> track;  // the name's track number, when the pass reads one
    // TrackNumberOnly or ConfirmedByTrackTag with a track; without, why the name has none
    // (NoTrackNumber, NotFolderNumbering, AloneInFolder, KeptByTitle, KeptByArtist). KeptByTitle
    // and KeptByArtist also go with a track whose tag begins after it.
    AlbumReason reason;
    bool inDoubt;               // as AlbumEntry::inDoubt
    std::uint32_t numberStart;  // with a track: where its digits stand in the name
    std::uint8_t numberWidth;   // and how many there are
};

// The folder's names as the numbering reads them: each "%20" a space where the naming asks for
// it (the replaced names held in `held`, which the views then point into), else `names` as they
// are.
std::vector<std::string_view> NamesAsRead(std::span<const std::string_view> names,
                                          const NamingChoices& naming, NameList& held);

// Steps 2 to 5 of the rule over one folder's names, whose "%20" the caller has replaced if it
// would: each name's track number and where it stands. `tags` as for NumberAlbum. Linear in
// the number of names.
std::vector<TrackReading> ReadFolderNumbering(std::span<const std::string_view> names,
                                              std::span<const std::optional<AlbumTags>> tags = {});

// The rule above over one folder's names. `tags` is empty, or parallel to `names` with the
// tags of (at least) the entries a first call without tags marked in doubt; names without tags
// are decided without. Linear in the number of names.
AlbumNumbering NumberAlbum(std::span<const std::string_view> names, const NamingChoices& naming,
                           std::span<const std::optional<AlbumTags>> tags = {});

}  // namespace kestrava
