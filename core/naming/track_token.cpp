/*
 * Reads a track number off the front of a name, in one of six written forms. ReadHead parses the
 * form itself and notes where its digits and its separator start; the two public readers then work
 * out where the separator ends and accept the token only if a usable name is left after it.
 * ReadTrackToken tries every form with a strict separator, while ReadTrackTokenAs takes the form
 * and separator from its caller. IsEvidentTrackNumber judges a token one of them returned, as it
 * needs the `cut` they set.
 */
#include "naming/track_token.h"

#include <array>

namespace kestrava {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsSeparatorByte(char c) {
    return c == ' ' || c == '.' || c == '-' || c == '_';
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `name` starts with the lower-case `word`, ASCII case aside.
bool StartsWithWord(std::string_view name, std::string_view word) {
    if (name.size() < word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (AsciiLower(name[i]) != word[i]) {
            return false;
        }
    }
    return true;
}

// `padded` means a leading zero in a run of two or more digits: "07" is padded, "0" is not.
struct Digits {
    std::uint16_t value;
    std::uint8_t width;
    bool padded;
};

// The run of digits at `at`, moving `at` past it; none when the run is empty or longer than
// `maxWidth` (a longer number is not a track number).
std::optional<Digits> ReadDigits(std::string_view name, std::size_t& at, std::size_t maxWidth) {
    const std::size_t start = at;
    unsigned value = 0;
    while (at < name.size() && IsDigit(name[at])) {
        // Refuses the whole run instead of cutting it short: with a limit of 3, "1234" gives
        // nothing, not 123. `at` has already moved by then, so callers must give up on failure.
        if (at - start == maxWidth) {
            return std::nullopt;
        }
        value = value * 10 + static_cast<unsigned>(name[at] - '0');
        ++at;
    }
    const std::size_t width = at - start;
    if (width == 0) {
        return std::nullopt;
    }
    // The callers' limit of at most 3 digits keeps the value within 999, so both casts are
    // lossless.
    return Digits{static_cast<std::uint16_t>(value), static_cast<std::uint8_t>(width),
                  width > 1 && name[start] == '0'};
}

void SkipSeparatorBytes(std::string_view name, std::size_t& at) {
    while (at < name.size() && IsSeparatorByte(name[at])) {
        ++at;
    }
}

// The token itself, without its separator: kind, numbers and where it ends.
std::optional<TrackToken> ReadHead(std::string_view name, TokenKind kind) {
    // `cut` is not worked out here; the public readers set it once they accept a separator.
    TrackToken token{kind, 0, 0, 0, false, false, 0, 0, 0};
    std::size_t at = 0;
    std::optional<Digits> track;
    switch (kind) {
        case TokenKind::Number:
            track = ReadDigits(name, at, 3);
            break;
        case TokenKind::DiscTrack: {
            const std::optional<Digits> disc = ReadDigits(name, at, 2);
            // The length test comes first so that both reads of `name` stay in range. The joining
            // byte must stand directly between digits: "2-01 Outro" is disc 2, track 1, but "2 -
            // 01 Outro" is not read as this kind.
            if (!disc || at + 1 >= name.size() || (name[at] != '-' && name[at] != '.') ||
                !IsDigit(name[at + 1])) {
                return std::nullopt;
            }
            token.disc = disc->value;
            token.dashed = name[at] == '-';
            ++at;
            track = ReadDigits(name, at, 3);
            break;
        }
        case TokenKind::Disc: {
            // 0 stands for no match, which is free to use because a matched word always has a
            // length.
            at = StartsWithWord(name, "cd") ? 2 : StartsWithWord(name, "disc") ? 4 : 0;
            if (at == 0) {
                return std::nullopt;
            }
            while (at < name.size() && (name[at] == ' ' || name[at] == '_')) {
                ++at;
            }
            const std::optional<Digits> disc = ReadDigits(name, at, 2);
            const std::size_t discEnd = at;
            SkipSeparatorBytes(name, at);
            // At least one separator must part the disc from the track. In "CD1 - 07 - Song" the
            // disc ends at 3 and the track's digits start at 6.
            if (!disc || at == discEnd) {
                return std::nullopt;
            }
            token.disc = disc->value;
            track = ReadDigits(name, at, 3);
            break;
        }
        case TokenKind::Side: {
            // Side letters in either case ("a1-artist-title.mp3"), reported in upper case.
            const char side = name.empty() ? '\0' : static_cast<char>(name[0] & ~0x20);
            // Clearing the case bit maps only the letters a-h and A-H into this range, so other
            // first bytes fail here.
            if (side < 'A' || side > 'H') {
                return std::nullopt;
            }
            // The disc field carries the letter's character code, so "b12 Song" gives 'B' and
            // track 12.
            token.disc = static_cast<std::uint16_t>(side);
            at = 1;
            track = ReadDigits(name, at, 2);
            break;
        }
        case TokenKind::Bracketed: {
            // The closing bracket has to pair with the opening one, so "[7) Song" is refused.
            const char close = name.starts_with('[') ? ']' : name.starts_with('(') ? ')' : '\0';
            if (close == '\0') {
                return std::nullopt;
            }
            at = 1;
            track = ReadDigits(name, at, 3);
            if (!track || at >= name.size() || name[at] != close) {
                return std::nullopt;
            }
            ++at;
            break;
        }
        case TokenKind::Track:
            if (!StartsWithWord(name, "track")) {
                return std::nullopt;
            }
            at = 5;
            // Separators are optional after the word: "Track 07" and "track07" both read as 7.
            SkipSeparatorBytes(name, at);
            track = ReadDigits(name, at, 3);
            break;
    }
    if (!track) {
        return std::nullopt;
    }
    token.number = track->value;
    token.width = track->width;
    // The digits end where the token does, or before its closing bracket.
    const std::size_t digitsEnd = kind == TokenKind::Bracketed ? at - 1 : at;
    // For "[07] Song" the token ends at 4 and its digits at 3, so the number starts at 1.
    token.numberStart = static_cast<std::uint32_t>(digitsEnd - track->width);
    token.padded = track->padded;
    token.separatorStart = static_cast<std::uint32_t>(at);
    return token;
}

// What is left after `cut` is a name of its own: not empty, not starting with '.', and it
// still holds the name's last '.', so that the extension never becomes the name.
bool LeavesAName(std::string_view name, std::size_t cut) {
    // In "01.mp3" the cut would be 3, past the last dot at 2, so the name is refused and "mp3" is
    // never left alone.
    const std::size_t lastDot = name.rfind('.');
    return cut < name.size() && name[cut] != '.' &&
           (lastDot == std::string_view::npos || cut < lastDot);
}

// Where the separator after the token ends, with a last '.' or '-' that a digit follows left
// to the number it joins.
std::size_t StrictSeparatorEnd(std::string_view name, std::size_t start) {
    std::size_t end = start;
    SkipSeparatorBytes(name, end);
    // In "02 -10 Below" the run ends at 4, before a digit and after '-', so the end moves back to
    // 3 and "-10 Below" is kept whole. In "100.5 FM" it moves back to the start, which leaves no
    // separator.
    if (end > start && end < name.size() && IsDigit(name[end]) &&
        (name[end - 1] == '.' || name[end - 1] == '-')) {
        --end;
    }
    return end;
}

// No name passes as two of these kinds in ReadTrackToken. The first four differ in how the name
// begins, and where DiscTrack reads "2-01 Outro", Number is left without a separator because the
// '-' goes to the digit.
constexpr std::array kStrictOrder{TokenKind::Disc, TokenKind::Track,     TokenKind::Bracketed,
                                  TokenKind::Side, TokenKind::DiscTrack, TokenKind::Number};

}  // namespace

std::optional<TrackToken> ReadTrackToken(std::string_view name) {
    for (const TokenKind kind : kStrictOrder) {
        std::optional<TrackToken> token = ReadHead(name, kind);
        if (!token) {
            continue;
        }
        const std::size_t end = StrictSeparatorEnd(name, token->separatorStart);
        // The closing bracket already ends the number, so "[07]Song" needs no separator.
        const bool separated = end > token->separatorStart || kind == TokenKind::Bracketed;
        if (separated && LeavesAName(name, end)) {
            token->cut = static_cast<std::uint32_t>(end);
            return token;
        }
    }
    return std::nullopt;
}

std::optional<TrackToken> ReadTrackTokenAs(std::string_view name, TokenKind kind,
                                           std::string_view separator) {
    std::optional<TrackToken> token = ReadHead(name, kind);
    if (!token) {
        return std::nullopt;
    }
    const std::size_t start = token->separatorStart;
    std::size_t fullEnd = start;
    SkipSeparatorBytes(name, fullEnd);
    const std::size_t strictEnd = StrictSeparatorEnd(name, start);
    const std::string_view run = name.substr(start, fullEnd - start);
    // The full run is tried before the strict one, so a caller's known separator can win over the
    // strict rule. With Number and "-", "05-99 Luftballons" is cut at 3 and keeps "99
    // Luftballons", where ReadTrackToken would see disc 5, track 99.
    const std::size_t end = run == separator ? fullEnd
                            : run.substr(0, strictEnd - start) == separator
                                ? strictEnd
                                : std::string_view::npos;
    if (end == std::string_view::npos || !LeavesAName(name, end)) {
        return std::nullopt;
    }
    token->cut = static_cast<std::uint32_t>(end);
    return token;
}

// Whether the token's own form marks it as a track number, without help from the rest of the
// folder.
bool IsEvidentTrackNumber(const TrackToken& token, std::string_view name) {
    switch (token.kind) {
        case TokenKind::Disc:
        case TokenKind::Bracketed:
            return true;
        // Returns before the zero test below, so even "A01" is not evident by itself.
        case TokenKind::Side:
            return false;
        case TokenKind::DiscTrack:
            // "1-12 Song" passes here without a leading zero; "1.12 Song" and "1-7 Song" go on to
            // the tests below and fail them.
            if (token.dashed && token.width == 2) {
                return true;
            }
            break;
        case TokenKind::Number:
        case TokenKind::Track:
            break;
    }
    if (token.padded) {
        return true;
    }
    const std::string_view separator = token.SeparatorOf(name);
    // "7. Song" passes and "99 Luftballons" does not, as a space alone proves nothing. A digit
    // right after the cut leaves it open which number is the track. Reading name[token.cut] is in
    // range because LeavesAName accepted the cut.
    return separator.find_first_of(".-_") != std::string_view::npos && !IsDigit(name[token.cut]);
}

}  // namespace kestrava
