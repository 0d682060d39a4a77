// Reading the track token at the front of one name: the first half of the album numbering (see
// album_numbering.h for the whole rule). Names are raw bytes; letters are compared as ASCII.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrava {

// The token kinds, each with the track number it holds:
//   Number     "7", "07", "007"                         (one to three digits)
//   DiscTrack  "1-07", "1.07"                           (disc of one or two digits, '-' or '.')
//   Disc       "CD1 - 07", "Disc 1 - 07", "cd2_07"      (case aside; a separator before the track)
//   Side       "A1" ... "H19", "b2"                     (a side letter, 1-2 digits)
//   Bracketed  "[07]", "(07)"
//   Track      "Track 07", "track_7"                    (case aside)
enum class TokenKind : std::uint8_t { Number, DiscTrack, Disc, Side, Bracketed, Track };

struct TrackToken {
    TokenKind kind;
    std::uint16_t disc;         // the disc of DiscTrack and Disc, the side letter of Side, else 0
    std::uint16_t number;       // the track number
    std::uint8_t width;         // how many digits the track number has
    bool padded;                // the track number has more than one digit and starts with '0'
    bool dashed;                // DiscTrack joined by '-'
    std::uint32_t numberStart;  // where the track number's digits begin
    std::uint32_t separatorStart;  // where the token ends and its separator begins
    std::uint32_t cut;             // where what is left of the name begins

    std::string_view SeparatorOf(std::string_view name) const {
        return name.substr(separatorStart, cut - separatorStart);
    }
};

// The token as the name shows it on its own. The separator is the run of ' ', '.', '-' and '_'
// after the token, without a last '.' or '-' that a digit follows (that one joins numbers:
// "3.5", "1-2-3"). It must not be empty, except after a closing bracket. What is left must be
// a non-empty name that does not start with '.' and still holds the name's last '.' (so that
// "01.mp3" has no token: the extension is not a title). Kinds are tried in the order of
// TokenKind from Disc on, then DiscTrack, then Number; the first that reads wins.
std::optional<TrackToken> ReadTrackToken(std::string_view name);

// The token read as the folder's shape would have it: of `kind`, followed by exactly
// `separator`. Here a last '.' or '-' before a digit may be part of the separator, when
// `separator` holds it ("07-7 Days.mp3" in a folder of "NN-Title").
std::optional<TrackToken> ReadTrackTokenAs(std::string_view name, TokenKind kind,
                                           std::string_view separator);

// Whether a token on its own is evidence enough that it is a track number: a Disc or a
// Bracketed token; a zero-padded track number; a DiscTrack joined by '-' with a two-digit
// track ("1-12"); a separator holding '-', '.' or '_' with no digit right after it. A Side on
// its own never is.
bool IsEvidentTrackNumber(const TrackToken& token, std::string_view name);

}  // namespace kestrava
