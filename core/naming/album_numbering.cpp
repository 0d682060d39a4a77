#include "naming/album_numbering.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "naming/name_cleaning.h"
#include "naming/tag_aware_cleaning.h"
#include "naming/track_token.h"

namespace kestrava {
namespace {

// How one pass of the rule settled a name.
enum class Settled : std::uint8_t {
    NoToken,
    NotEvident,
    ByShape,
    ByEvidence,
    ByTrackTag,
    ByTitle,
    ByArtist
};

struct Decision {
    std::uint32_t cut = 0;  // bytes the name loses at its front
    std::optional<AlbumTrack> track;
    Settled settled = Settled::NoToken;
    bool inDoubt = false;
    std::uint32_t numberStart = 0;  // where the token's track number stands
    std::uint8_t numberWidth = 0;
};

// A shape as one number, so that comparing two costs no string comparison: the kind, then the
// separator's length and its bytes (' ', '.', '-', '_': two bits each). A separator longer than
// 24 bytes is no folder's shape.
using ShapeKey = std::uint64_t;
constexpr ShapeKey kNoShape = UINT64_MAX;
constexpr std::size_t kLongestShapedSeparator = 24;

ShapeKey KeyOf(const std::optional<TrackToken>& token, std::string_view name) {
    if (!token) {
        return kNoShape;
    }
    const std::string_view separator = token->SeparatorOf(name);
    if (separator.size() > kLongestShapedSeparator) {
        return kNoShape;
    }
    ShapeKey key = (static_cast<ShapeKey>(token->kind) << 5) | separator.size();
    for (const char c : separator) {
        key = (key << 2) | (c == ' ' ? 0u : c == '.' ? 1u : c == '-' ? 2u : 3u);
    }
    // The bytes are shifted in last: a shorter separator must still sort by its kind first.
    return key << (2 * (kLongestShapedSeparator - separator.size()));
}

// The shape most names share as read on their own; of equals, the smallest key, so that the
// order of the names does not matter. Returns its key and a name that has it.
std::optional<std::pair<ShapeKey, std::size_t>> MostSharedShape(std::span<const ShapeKey> keys) {
    std::unordered_map<ShapeKey, std::size_t> tallies;
    std::optional<std::pair<ShapeKey, std::size_t>> best;
    std::size_t bestCount = 0;
    // Neighbouring names mostly share their shape: count those without hashing.
    ShapeKey last = kNoShape;
    std::size_t* lastTally = nullptr;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == kNoShape) {
            continue;
        }
        if (keys[i] != last) {
            last = keys[i];
            lastTally = &tallies[last];
        }
        const std::size_t count = ++*lastTally;
        if (count > bestCount || (count == bestCount && keys[i] < best->first)) {
            best.emplace(keys[i], i);
            bestCount = count;
        }
    }
    return best;
}

// A number as the folder's numbering sees it: within its disc (or side).
struct Numbered {
    std::uint16_t group;
    std::uint16_t number;
    std::uint8_t width;
    bool padded;
};

// Distinct within each group, and each group running from about 1 with gaps allowed, or all
// zero-padded to one width.
bool LooksLikeTrackNumbers(std::span<const Numbered> numbers) {
    std::size_t groups = 0;
    std::size_t span = 0;
    bool oneWidth = true;
    bool anyPadded = false;
    for (const Numbered& n : numbers) {
        groups = std::max<std::size_t>(groups, n.group + 1u);
        span = std::max<std::size_t>(span, n.number + 1u);
        oneWidth = oneWidth && n.width == numbers.front().width;
        anyPadded = anyPadded || n.padded;
    }
    const bool zeroPadded = oneWidth && anyPadded;
    struct Group {
        std::size_t count = 0;
        std::uint16_t smallest = UINT16_MAX;
        std::uint16_t largest = 0;
    };
    std::vector<Group> perGroup(groups);
    std::vector<bool> seen(groups * span);
    for (const Numbered& n : numbers) {
        const std::size_t slot = n.group * span + n.number;
        if (seen[slot]) {
            return false;
        }
        seen[slot] = true;
        Group& group = perGroup[n.group];
        ++group.count;
        group.smallest = std::min(group.smallest, n.number);
        group.largest = std::max(group.largest, n.number);
    }
    return zeroPadded || std::all_of(perGroup.begin(), perGroup.end(), [](const Group& group) {
               return group.count == 0 || (group.smallest <= 2 && group.count * 2 >= group.largest);
           });
}

// Whether the numbers of the names that read as the folder's shape are track numbers;
// `hundreds` is set when only their three-digit numbers read as disc and track are.
bool IsNumbered(std::vector<Numbered>& numbers, bool allHundreds, bool& hundreds) {
    hundreds = false;
    if (LooksLikeTrackNumbers(numbers)) {
        return true;
    }
    if (!allHundreds) {
        return false;
    }
    for (Numbered& n : numbers) {
        // "101" is padded by its form: only a run from about 1 shows disc and track here.
        n = {static_cast<std::uint16_t>(n.number / 100), static_cast<std::uint16_t>(n.number % 100),
             2, false};
    }
    hundreds = LooksLikeTrackNumbers(numbers);
    return hundreds;
}

AlbumTrack TrackOf(const TrackToken& token, bool hundreds) {
    switch (token.kind) {
        case TokenKind::DiscTrack:
        case TokenKind::Disc:
            return {token.disc, '\0', token.number};
        case TokenKind::Side:
            return {0, static_cast<char>(token.disc), token.number};
        case TokenKind::Number:
        case TokenKind::Bracketed:
        case TokenKind::Track:
            break;
    }
    if (hundreds) {
        return {static_cast<std::uint16_t>(token.number / 100), '\0',
                static_cast<std::uint16_t>(token.number % 100)};
    }
    return {0, '\0', token.number};
}

// A name outside the folder's numbering: its token goes on evidence, or on its tags.
Decision DecideInDoubt(std::string_view name, const TrackToken& token, const AlbumTags* tags) {
    Decision decision;
    decision.inDoubt = true;
    decision.numberStart = token.numberStart;
    decision.numberWidth = token.width;
    if (tags != nullptr) {
        const KeptStart kept = FindKeptStartBefore(name, tags->text, token.cut);
        if (kept.keptBy != KeptBy::None) {
            decision.cut =
                name[kept.position] == '.' ? 0 : static_cast<std::uint32_t>(kept.position);
            decision.settled = kept.keptBy == KeptBy::Title ? Settled::ByTitle : Settled::ByArtist;
            if (decision.cut > 0) {
                decision.track = TrackOf(token, false);
            }
            return decision;
        }
        if (tags->trackNumber == token.number) {
            decision.cut = token.cut;
            decision.track = TrackOf(token, false);
            decision.settled = Settled::ByTrackTag;
            return decision;
        }
    }
    if (IsEvidentTrackNumber(token, name)) {
        decision.cut = token.cut;
        decision.track = TrackOf(token, false);
        decision.settled = Settled::ByEvidence;
    } else {
        decision.settled = Settled::NotEvident;
    }
    return decision;
}

// What one pass works with, kept between passes so that each does not allocate it anew.
struct Scratch {
    std::vector<std::optional<TrackToken>> own;
    std::vector<ShapeKey> keys;
    // The names that read as the shape only when read as it ("07-7 Days"), in order.
    std::vector<std::pair<std::size_t, TrackToken>> readAsShape;
    std::vector<Numbered> numbers;
};

// One pass of the rule (steps 2 to 5) over names whose "%20" are already replaced.
void Decide(std::span<const std::string_view> names, std::span<const std::optional<AlbumTags>> tags,
            Scratch& scratch, std::vector<Decision>& decisions) {
    const std::size_t count = names.size();
    std::vector<std::optional<TrackToken>>& own = scratch.own;
    own.resize(count);
    scratch.keys.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        own[i] = ReadTrackToken(names[i]);
        scratch.keys[i] = KeyOf(own[i], names[i]);
    }
    const auto best = MostSharedShape(scratch.keys);
    scratch.readAsShape.clear();
    scratch.numbers.clear();
    scratch.numbers.reserve(count);
    bool numbered = false;
    bool hundreds = false;
    if (best) {
        const TokenKind kind = own[best->second]->kind;
        const std::string_view separator = own[best->second]->SeparatorOf(names[best->second]);
        bool allHundreds = true;
        for (std::size_t i = 0; i < count; ++i) {
            std::optional<TrackToken> token = own[i];
            if (scratch.keys[i] != best->first) {
                token = ReadTrackTokenAs(names[i], kind, separator);
                if (token) {
                    scratch.readAsShape.emplace_back(i, *token);
                }
            }
            if (token) {
                scratch.numbers.push_back(
                    {token->disc, token->number, token->width, token->padded});
                allHundreds = allHundreds && token->kind == TokenKind::Number &&
                              token->width == 3 && !token->padded;
            }
        }
        numbered = scratch.numbers.size() >= 2 && scratch.numbers.size() * 2 > count &&
                   IsNumbered(scratch.numbers, allHundreds, hundreds);
    }
    decisions.assign(count, Decision{});
    auto nextReadAsShape = scratch.readAsShape.begin();
    for (std::size_t i = 0; i < count; ++i) {
        const TrackToken* fitting = nullptr;
        if (nextReadAsShape != scratch.readAsShape.end() && nextReadAsShape->first == i) {
            fitting = &nextReadAsShape->second;
            ++nextReadAsShape;
        } else if (best && scratch.keys[i] == best->first) {
            fitting = &*own[i];
        }
        if (numbered && fitting != nullptr) {
            decisions[i] = {.cut = fitting->cut,
                            .track = TrackOf(*fitting, hundreds),
                            .settled = Settled::ByShape,
                            .inDoubt = false,
                            .numberStart = fitting->numberStart,
                            .numberWidth = fitting->width};
        } else if (own[i]) {
            const AlbumTags* entryTags = i < tags.size() && tags[i] ? &*tags[i] : nullptr;
            decisions[i] = DecideInDoubt(names[i], *own[i], entryTags);
        }
    }
}

// Whether a second pass over `names` would change any of them; marks those in `changing`.
bool ChangesAgain(std::span<const std::string_view> names,
                  std::span<const std::optional<AlbumTags>> tags, Scratch& scratch,
                  std::vector<Decision>& again, std::vector<bool>& changing) {
    Decide(names, tags, scratch, again);
    bool any = false;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (again[i].cut != 0) {
            changing[i] = true;
            any = true;
        }
    }
    return any;
}

// `alone`: the folder has this one name, and so no numbering to learn (step 3 needs two).
AlbumReason ReasonOf(Settled settled, bool alone) {
    switch (settled) {
        case Settled::NoToken:
            return AlbumReason::NoTrackNumber;
        case Settled::NotEvident:
            return alone ? AlbumReason::AloneInFolder : AlbumReason::NotFolderNumbering;
        case Settled::ByShape:
        case Settled::ByEvidence:
            return AlbumReason::TrackNumberOnly;
        case Settled::ByTrackTag:
            return AlbumReason::ConfirmedByTrackTag;
        case Settled::ByTitle:
            return AlbumReason::KeptByTitle;
        case Settled::ByArtist:
            return AlbumReason::KeptByArtist;
    }
    return AlbumReason::None;
}

// Whether `newName` is what the default rule gives `name`, whose "%20" replaced are `text`.
bool IsDefaultNewName(std::string_view name, std::string_view text, std::string_view newName,
                      std::string& byDefault) {
    if (text.size() == name.size()) {
        // No "%20" was replaced: both new names are ends of the name, equal when equally long.
        return newName.size() ==
               name.size() - std::min(name.find_first_not_of(StripChars), name.size());
    }
    CleanFileName(name, {.replaceEscapedSpaces = true}, byDefault);
    return newName == byDefault;
}

// Step 6: the first pass's new names, less those a second pass would change again (marked in
// `unstable`); the names themselves when even that would not stay.
std::vector<std::string_view> StableNewNames(std::span<const std::string_view> names,
                                             std::span<const std::string_view> texts,
                                             std::span<const Decision> decisions,
                                             std::span<const std::optional<AlbumTags>> tags,
                                             Scratch& scratch, std::vector<bool>& unstable) {
    const std::size_t count = names.size();
    std::vector<std::string_view> result(count);
    for (std::size_t i = 0; i < count; ++i) {
        result[i] = texts[i].substr(decisions[i].cut);
    }
    unstable.assign(count, false);
    std::vector<Decision> again;
    if (!ChangesAgain(result, tags, scratch, again, unstable)) {
        return result;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (unstable[i]) {
            result[i] = texts[i];
        }
    }
    if (!ChangesAgain(result, tags, scratch, again, unstable)) {
        return result;
    }
    for (std::size_t i = 0; i < count; ++i) {
        unstable[i] = texts[i].substr(decisions[i].cut) != names[i];
        result[i] = names[i];
    }
    return result;
}

}  // namespace

std::vector<TrackReading> ReadFolderNumbering(std::span<const std::string_view> names,
                                              std::span<const std::optional<AlbumTags>> tags) {
    Scratch scratch;
    std::vector<Decision> decisions;
    Decide(names, tags, scratch, decisions);
    std::vector<TrackReading> readings;
    readings.reserve(names.size());
    for (const Decision& decision : decisions) {
        TrackReading reading{decision.track, ReasonOf(decision.settled, names.size() == 1),
                             decision.inDoubt, decision.numberStart, decision.numberWidth};
        // A title or artist tag that begins at the number itself keeps it as its own.
        if (reading.track && decision.numberStart + decision.numberWidth > decision.cut) {
            reading.track.reset();
        }
        readings.push_back(reading);
    }
    return readings;
}

std::vector<std::string_view> NamesAsRead(std::span<const std::string_view> names,
                                          const NamingChoices& naming, NameList& held) {
    if (!naming.replaceEscapedSpaces) {
        return {names.begin(), names.end()};
    }
    std::string buffer;
    for (const std::string_view name : names) {
        ReplaceEscapedSpaces(name, naming, buffer);
        held.Add(buffer);
    }
    return held.Views();
}

AlbumNumbering NumberAlbum(std::span<const std::string_view> names, const NamingChoices& naming,
                           std::span<const std::optional<AlbumTags>> tags) {
    const std::size_t count = names.size();
    NameList escaped;
    const std::vector<std::string_view> texts = NamesAsRead(names, naming, escaped);

    Scratch scratch;
    std::vector<Decision> decisions;
    Decide(texts, tags, scratch, decisions);
    std::vector<bool> unstable;
    const std::vector<std::string_view> result =
        StableNewNames(names, texts, decisions, tags, scratch, unstable);

    AlbumNumbering numbering;
    std::size_t bytes = 0;
    for (const std::string_view newName : result) {
        bytes += newName.size();
    }
    numbering.newNames.Reserve(count, bytes);
    numbering.entries.reserve(count);
    std::string byDefault;
    for (std::size_t i = 0; i < count; ++i) {
        numbering.newNames.Add(result[i]);
        const Decision& decision = decisions[i];
        const AlbumReason reason = IsDefaultNewName(names[i], texts[i], result[i], byDefault)
                                       ? AlbumReason::None
                                   : unstable[i] ? AlbumReason::WouldChangeAgain
                                                 : ReasonOf(decision.settled, count == 1);
        numbering.entries.push_back(
            {unstable[i] ? std::nullopt : decision.track, reason, decision.inDoubt});
    }
    return numbering;
}

}  // namespace kestrava
