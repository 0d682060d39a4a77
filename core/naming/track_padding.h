// Numbers that sort: each track number of one folder is kept where it stands and written at the
// folder's width, so that "02 - Song" sorts before "10 - Outro" wherever names sort as text. This
// header is the one place that defines the rule; the track numbers are the album numbering's.
//
// The rule, over all the names of one folder at once:
//  1. With "%20" replacement chosen, each "%20" of a name becomes a space first.
//  2. The folder's track numbers are those the album numbering reads (ReadFolderNumbering,
//     steps 2 to 5 of album_numbering.h): by the folder's shape and numbering, or on a name's
//     own evidence or tags. Any other name keeps its name, with the album numbering's reason
//     ("99 Luftballons.mp3" without evidence, a name alone in its folder, a title tag's digits).
//  3. The folder's width is the number of digits of its largest track number, never less than
//     2: "1" is written "01" among up to 99 tracks, "001" from track 100 on. A side's track
//     ("A1", "B12") takes the width of its own side's largest track, with no least width: "A1"
//     stays "A1" unless side A holds a track 10 or above. A three-digit number that the folder
//     reads as disc and track ("101", "102", "201") keeps its digits.
//  4. Each track number is written at that width, with zeros added or taken away in front of
//     its digits and nothing else: what stands before it (a disc, a side, a bracket) and all
//     that follows it are kept byte for byte. "1. Song" becomes "01. Song", "CD1 - 1 - Song"
//     "CD1 - 01 - Song", "1-7 Song" "1-07 Song", "[7] Song" "[07] Song".
//  5. The result must be stable: the rule is run again on the folder's new names. Names it
//     would change again keep their names (after "%20"); if the folder would still change,
//     every name keeps its name exactly. So the rule, run on its own result, renames nothing
//     (for the same tags of the same files).
// A new name therefore differs from the name (after "%20") only in the zeros in front of its
// track number; it is never empty and never starts with '.' unless the name does.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "naming/album_numbering.h"
#include "naming/name_list.h"
#include "naming/naming_choices.h"

namespace kestrava {

// Why the new name is what it is.
enum class PadReason : std::uint8_t {
    Padded,              // its track number was written at the folder's width
    AtWidth,             // its track number had the folder's width already
    NoTrackNumber,       // kept: nothing at its front reads as a track number
    NotFolderNumbering,  // kept: its number does not fit the folder's numbering, and nothing
                         // else marks it as a track number
    AloneInFolder,       // kept: the folder has no other name to learn a numbering from, and
                         // nothing else marks it as a track number
    KeptByTitle,         // kept: the title tag begins with its number
    KeptByArtist,        // kept: the artist tag begins with its number
    WouldChangeAgain,    // kept: its new name would be changed again on a second run
};

struct PadEntry {
    std::optional<AlbumTrack> track;  // the track number kept, at the folder's width
    PadReason reason;
    bool inDoubt;  // not settled by the folder's numbering: tags could change its new name
};

// Parallel to the names given.
struct TrackPadding {
    NameList newNames;
    std::vector<PadEntry> entries;
};

// The rule above over one folder's names. `tags` as for NumberAlbum: empty, or parallel to
// `names` with the tags of (at least) the entries a first call without tags marked in doubt.
// Linear in the number of names.
TrackPadding PadTrackNumbers(std::span<const std::string_view> names, const NamingChoices& naming,
                             std::span<const std::optional<AlbumTags>> tags = {});

}  // namespace kestrava
