/*
 * Rewrites the track numbers of one folder at a common width, as whole-folder passes.
 * PadTrackNumbers first takes the names as texts with the chosen replacements made, then PadOnce
 * reads the numbering, measures the widths and writes the new names. StableNewNames runs the same
 * pass over that result and puts back names that would change again. The readings of the first
 * pass, together with the marks for unstable names, then decide the reason reported for each
 * entry. The vectors are all parallel to the given names, so one index means the same entry
 * throughout.
 */
#include "naming/track_padding.h"

#include <algorithm>
#include <array>
#include <string>

#include "naming/name_cleaning.h"

namespace kestrava {
namespace {

constexpr std::uint8_t kLeastFolderWidth = 2;
// One slot for each side letter from 'A' to 'H', which makes 8.
constexpr std::size_t kSides = 'H' - 'A' + 1;

std::uint8_t DigitsOf(unsigned number) {
    std::uint8_t digits = 1;
    for (; number >= 10; number /= 10) {
        ++digits;
    }
    return digits;
}

// Expects nothing but digits and has no overflow check, so the run must be short.
unsigned ValueOf(std::string_view digits) {
    unsigned value = 0;
    for (const char c : digits) {
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

// Whether the name's digits are its track number alone: a three-digit number the folder reads
// as disc and track ("101") holds more, and keeps its digits.
bool DigitsAreTheTrack(std::string_view name, const TrackReading& reading) {
    // The caller must have checked that `reading.track` is set. For "101" read as track 1, 101
    // differs from 1 and the name is left alone.
    return ValueOf(name.substr(reading.numberStart, reading.numberWidth)) == reading.track->number;
}

// The width each track number is written at: the folder's, or for a side its own side's.
struct Widths {
    std::uint8_t folder = kLeastFolderWidth;
    // Starts at 0 because sides have no least width; a side's own tracks raise it.
    std::array<std::uint8_t, kSides> sides{};

    std::uint8_t Of(const AlbumTrack& track) const {
        // A side must be 'A' to 'H' here: 'A' is slot 0 and 'H' slot 7, and there is no range
        // check.
        return track.side != 0 ? sides[static_cast<std::size_t>(track.side - 'A')] : folder;
    }
};

Widths WidthsOf(std::span<const std::string_view> names, std::span<const TrackReading> readings) {
    Widths widths;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const TrackReading& reading = readings[i];
        if (!reading.track || !DigitsAreTheTrack(names[i], reading)) {
            continue;
        }
        // Counts the digits of the value, not those written, so "007" asks for one digit and old
        // zeros never widen the folder.
        const std::uint8_t digits = DigitsOf(reading.track->number);
        std::uint8_t& width =
            reading.track->side != 0
                ? widths.sides[static_cast<std::size_t>(reading.track->side - 'A')]
                : widths.folder;
        width = std::max(width, digits);
    }
    return widths;
}

// One pass of steps 2 to 4: each name with its track number written at the folder's width.
NameList PadOnce(std::span<const std::string_view> names,
                 std::span<const std::optional<AlbumTags>> tags,
                 std::vector<TrackReading>& readings) {
    // Handed back to the caller, which needs the first pass's readings for the reasons.
    readings = ReadFolderNumbering(names, tags);
    const Widths widths = WidthsOf(names, readings);
    NameList padded;
    std::size_t bytes = 0;
    for (const std::string_view name : names) {
        // Two spare bytes a name leave room for "1" to grow to "001".
        bytes += name.size() + 2;
    }
    padded.Reserve(names.size(), bytes);
    std::string newName;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string_view name = names[i];
        const TrackReading& reading = readings[i];
        if (!reading.track || !DigitsAreTheTrack(name, reading)) {
            padded.Add(name);
            continue;
        }
        // The number is written afresh from its value, which drops old zeros: at width 2, "007.
        // Song" becomes "07. Song" and "7. Song" does too.
        const std::string number = std::to_string(reading.track->number);
        // Keeps the width at or above the digits needed, so that the unsigned subtraction below
        // cannot wrap.
        const std::size_t width = std::max<std::size_t>(widths.Of(*reading.track), number.size());
        newName.assign(name.substr(0, reading.numberStart));
        newName.append(width - number.size(), '0');
        newName.append(number);
        newName.append(name.substr(reading.numberStart + reading.numberWidth));
        padded.Add(newName);
    }
    return padded;
}

// Whether a second pass over `names` would change any of them; marks those in `changing`.
bool ChangesAgain(std::span<const std::string_view> names,
                  std::span<const std::optional<AlbumTags>> tags, std::vector<bool>& changing) {
    std::vector<TrackReading> readings;
    const NameList again = PadOnce(names, tags, readings);
    bool any = false;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (again[i] != names[i]) {
            // Marks are only ever set here, never cleared, so a caller that wants a fresh answer
            // must reset `changing` first.
            changing[i] = true;
            any = true;
        }
    }
    return any;
}

// Step 5: the first pass's new names, less those a second pass would change again (marked in
// `unstable`); the names themselves when even that would not stay.
std::vector<std::string_view> StableNewNames(std::span<const std::string_view> names,
                                             std::span<const std::string_view> texts,
                                             const NameList& padded,
                                             std::span<const std::optional<AlbumTags>> tags,
                                             std::vector<bool>& unstable) {
    // The result holds views into `padded`, `texts` or `names`, so their storage must outlive it.
    std::vector<std::string_view> result = padded.Views();
    unstable.assign(names.size(), false);
    if (!ChangesAgain(result, tags, unstable)) {
        return result;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (unstable[i]) {
            // Goes back to the text after replacement, not to the original name; the other names
            // keep their padding.
            result[i] = texts[i];
        }
    }
    // Needed because putting some names back changes what the folder's numbering is read from,
    // which can unsettle names that were stable before.
    if (!ChangesAgain(result, tags, unstable)) {
        return result;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Replaces the earlier marks: now an entry is marked when the first pass gave it a name
        // other than its original, even if only a "%20" differed. Entries that had nothing to lose
        // keep their own reason.
        unstable[i] = padded[i] != names[i];
        result[i] = names[i];
    }
    return result;
}

PadReason ReasonOf(const TrackReading& reading, bool rewritten) {
    // A track whose digits were kept as disc and track, such as "101", also ends up as AtWidth,
    // since its text was not rewritten.
    if (reading.track) {
        return rewritten ? PadReason::Padded : PadReason::AtWidth;
    }
    switch (reading.reason) {
        case AlbumReason::NotFolderNumbering:
            return PadReason::NotFolderNumbering;
        case AlbumReason::AloneInFolder:
            return PadReason::AloneInFolder;
        case AlbumReason::KeptByTitle:
            return PadReason::KeptByTitle;
        case AlbumReason::KeptByArtist:
            return PadReason::KeptByArtist;
        // These have no reason of their own here and end as NoTrackNumber. Without a default case,
        // a compiler can warn when AlbumReason gains a value.
        case AlbumReason::None:
        case AlbumReason::TrackNumberOnly:
        case AlbumReason::NoTrackNumber:
        case AlbumReason::ConfirmedByTrackTag:
        case AlbumReason::WouldChangeAgain:
            break;
    }
    return PadReason::NoTrackNumber;
}

}  // namespace

TrackPadding PadTrackNumbers(std::span<const std::string_view> names, const NamingChoices& naming,
                             std::span<const std::optional<AlbumTags>> tags) {
    const std::size_t count = names.size();
    NameList escaped;
    const std::vector<std::string_view> texts = NamesAsRead(names, naming, escaped);

    std::vector<TrackReading> readings;
    const NameList padded = PadOnce(texts, tags, readings);
    std::vector<bool> unstable;
    const std::vector<std::string_view> result =
        StableNewNames(names, texts, padded, tags, unstable);

    TrackPadding padding;
    padding.newNames.Reserve(count, padded.byteCount());
    padding.entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        padding.newNames.Add(result[i]);
        const TrackReading& reading = readings[i];
        if (unstable[i]) {
            // The track is dropped because the name was put back, but the doubt from the first
            // reading is still passed on.
            padding.entries.push_back({std::nullopt, PadReason::WouldChangeAgain, reading.inDoubt});
        } else {
            // Compared with the text after replacement, so a name in which only a "%20" changed is
            // not reported as Padded.
            padding.entries.push_back(
                {reading.track, ReasonOf(reading, padded[i] != texts[i]), reading.inDoubt});
        }
    }
    return padding;
}

}  // namespace kestrava
