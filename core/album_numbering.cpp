/*
 * Finds the track numbers at the front of a folder's names and decides for each name how many
 * bytes to cut. Every name is first read on its own; the shape most of them share is then tried on
 * the whole folder, and where its numbers pass as track numbers it settles the names that fit. The
 * others fall to their tags or to the evidence of their own token. The shortened names then go
 * through the same pass again, and those that would lose still more are put back.
 */
#include "album_numbering.h"

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <unordered_map>

#include "name_cleaning.h"
#include "tag_aware_cleaning.h"
#include "track_token.h"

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

// The defaults stand for a name without a token: nothing cut, no track.
struct Decision {
    std::uint32_t cut = 0;  // bytes the name loses at its front
    std::optional<AlbumTrack> track;
    Settled settled = Settled::NoToken;
    bool inDoubt = false;
};

// The separator is only a view, so the text it points at has to outlive the shape and the tallies
// keyed by it.
struct Shape {
    TokenKind kind;
    std::string_view separator;
    bool operator==(const Shape&) const = default;
};

struct ShapeHash {
    std::size_t operator()(const Shape& shape) const {
        return std::hash<std::string_view>{}(shape.separator) * 8 +
               static_cast<std::size_t>(shape.kind);
    }
};

// The shape most names share as read on their own; of equals, the first by kind and separator
// bytes, so that the order of the names does not matter.
std::optional<Shape> MostSharedShape(std::span<const std::string_view> names,
                                     std::span<const std::optional<TrackToken>> tokens) {
    std::unordered_map<Shape, std::size_t, ShapeHash> tallies;
    std::optional<Shape> best;
    std::size_t bestCount = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!tokens[i]) {
            continue;
        }
        const Shape shape{tokens[i]->kind, tokens[i]->SeparatorOf(names[i])};
        const std::size_t count = ++tallies[shape];
        // A count is at least 1, so a tie with bestCount means that best is already set and may be
        // read.
        if (count > bestCount ||
            (count == bestCount &&
             std::tie(shape.kind, shape.separator) < std::tie(best->kind, best->separator))) {
            best = shape;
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
        // One more than the largest group and number, so that both can serve as indexes: discs 1
        // and 2 with tracks up to 12 give 3 groups and a span of 13.
        groups = std::max<std::size_t>(groups, n.group + 1u);
        span = std::max<std::size_t>(span, n.number + 1u);
        oneWidth = oneWidth && n.width == numbers.front().width;
        anyPadded = anyPadded || n.padded;
    }
    // One padded number is enough when the widths agree: in 01 to 12 the last three have no
    // leading zero, yet belong to the same padding.
    const bool zeroPadded = oneWidth && anyPadded;
    struct Group {
        std::size_t count = 0;
        std::uint16_t smallest = UINT16_MAX;
        std::uint16_t largest = 0;
    };
    std::vector<Group> perGroup(groups);
    std::vector<bool> seen(groups * span);
    for (const Numbered& n : numbers) {
        // Each pair of group and number has a slot of its own: with a span of 13, track 5 of disc
        // 2 is slot 31. A slot met twice is a duplicate, which even padding does not excuse.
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
               // At least half the numbers up to the largest must be there: 1, 2, 4, 6 pass (8
               // against 6), while 1 and 9 fail (4 against 9). Empty groups are passed over, since
               // discs counted from 1 leave group 0 unused and sides are indexed by their letter's
               // code.
               return group.count == 0 || (group.smallest <= 2 && group.count * 2 >= group.largest);
           });
}

// Whether the names that read as the folder's shape are numbered as tracks; `hundreds` is set
// when only their three-digit numbers read as disc and track do.
bool IsNumbered(std::span<const std::optional<TrackToken>> fitting, bool& hundreds) {
    std::vector<Numbered> numbers;
    bool allHundreds = true;
    for (const std::optional<TrackToken>& token : fitting) {
        if (token) {
            numbers.push_back({token->disc, token->number, token->width, token->padded});
            allHundreds = allHundreds && token->kind == TokenKind::Number && token->width == 3 &&
                          !token->padded;
        }
    }
    hundreds = false;
    if (LooksLikeTrackNumbers(numbers)) {
        return true;
    }
    // A single token of another kind or width, or a padded one, rules out the disc and track
    // reading for the whole folder.
    if (!allHundreds) {
        return false;
    }
    for (Numbered& n : numbers) {
        // "101" is padded by its form: only a run from about 1 shows disc and track here.
        n = {static_cast<std::uint16_t>(n.number / 100), static_cast<std::uint16_t>(n.number % 100),
             2, false};
    }
    // 101, 102, 201 fail as plain numbers (6 against 201), but split into tracks 1 and 2 of disc 1
    // and track 1 of disc 2 they pass.
    hundreds = LooksLikeTrackNumbers(numbers);
    return hundreds;
}

// For a side the token's disc field holds the letter, so it moves to the side and the disc stays
// 0. With `hundreds` a plain 104 becomes disc 1, track 4; without it, track 104.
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
    // The text tags are asked before the track tag: digits that belong to a title or artist stay,
    // even if they equal the track number.
    if (tags != nullptr) {
        const KeptStart kept = FindKeptStartBefore(name, tags->text, token.cut);
        if (kept.keptBy != KeptBy::None) {
            // Cutting up to a dot would leave a name that starts with one, so such a name is left
            // whole.
            decision.cut =
                name[kept.position] == '.' ? 0 : static_cast<std::uint32_t>(kept.position);
            decision.settled = kept.keptBy == KeptBy::Title ? Settled::ByTitle : Settled::ByArtist;
            // With nothing cut, the digits count as part of the title or artist and no track is
            // recorded.
            if (decision.cut > 0) {
                decision.track = TrackOf(token, false);
            }
            return decision;
        }
        // Only the track number is compared; a disc read from the token plays no part in the
        // match.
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

// One pass of the rule (steps 2 to 5) over names whose "%20" are already replaced.
std::vector<Decision> Decide(std::span<const std::string_view> names,
                             std::span<const std::optional<AlbumTags>> tags) {
    const std::size_t count = names.size();
    std::vector<std::optional<TrackToken>> own(count);
    for (std::size_t i = 0; i < count; ++i) {
        own[i] = ReadTrackToken(names[i]);
    }
    std::vector<std::optional<TrackToken>> fitting(count);
    bool numbered = false;
    bool hundreds = false;
    if (const std::optional<Shape> shape = MostSharedShape(names, own)) {
        std::size_t fits = 0;
        for (std::size_t i = 0; i < count; ++i) {
            // A name that reads differently on its own gets a second reading under the folder's
            // shape, so it can still join the numbering.
            fitting[i] = own[i] && own[i]->kind == shape->kind &&
                                 own[i]->SeparatorOf(names[i]) == shape->separator
                             ? own[i]
                             : ReadTrackTokenAs(names[i], shape->kind, shape->separator);
            fits += fitting[i].has_value();
        }
        // At least two names and more than half must fit: 3 of 6 are too few, 4 of 6 are enough.
        // Names without any token count against the majority.
        numbered = fits >= 2 && fits * 2 > count && IsNumbered(fitting, hundreds);
    }
    std::vector<Decision> decisions(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Here the folder outweighs the tags, which are not looked at. If the folder is not
        // numbered, every name with a token of its own is decided in doubt instead.
        if (numbered && fitting[i]) {
            decisions[i] = {fitting[i]->cut, TrackOf(*fitting[i], hundreds), Settled::ByShape,
                            false};
        } else if (own[i]) {
            // The tags may be fewer than the names, or none at all; a name beyond their end is
            // treated as untagged.
            const AlbumTags* entryTags = i < tags.size() && tags[i] ? &*tags[i] : nullptr;
            decisions[i] = DecideInDoubt(names[i], *own[i], entryTags);
        }
    }
    return decisions;
}

// Whether a second pass over `names` would change any of them; marks those in `changing`.
bool ChangesAgain(std::span<const std::string_view> names,
                  std::span<const std::optional<AlbumTags>> tags, std::vector<bool>& changing) {
    const std::vector<Decision> again = Decide(names, tags);
    bool any = false;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (again[i].cut != 0) {
            // Marks are only ever set, so the caller's earlier ones survive a further call.
            changing[i] = true;
            any = true;
        }
    }
    return any;
}

// NumberAlbum asks this only for stable names that differ from the default cleaning. Shape and
// evidence share one reason, as both cut exactly the token.
AlbumReason ReasonOf(Settled settled) {
    switch (settled) {
        case Settled::NoToken:
            return AlbumReason::NoTrackNumber;
        case Settled::NotEvident:
            return AlbumReason::NotFolderNumbering;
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

}  // namespace

AlbumNumbering NumberAlbum(std::span<const std::string_view> names, bool replaceEscapedSpaces,
                           std::span<const std::optional<AlbumTags>> tags) {
    const std::size_t count = names.size();
    NameList escaped;
    std::vector<std::string_view> texts(names.begin(), names.end());
    if (replaceEscapedSpaces) {
        std::string buffer;
        for (const std::string_view name : names) {
            ReplaceAllOccurrences(name, "%20", " ", buffer);
            escaped.Add(buffer);
        }
        // The views are taken only once the list is full, so they hold even if adding a name moves
        // the stored text. `escaped` must live as long as `texts` and `result`, which look into
        // it.
        for (std::size_t i = 0; i < count; ++i) {
            texts[i] = escaped[i];
        }
    }

    // Step 6: the first pass, then as many of its new names as a second pass leaves alone.
    const std::vector<Decision> decisions = Decide(texts, tags);
    std::vector<std::string_view> result(count);
    for (std::size_t i = 0; i < count; ++i) {
        result[i] = texts[i].substr(decisions[i].cut);
    }
    std::vector<bool> unstable(count);
    if (ChangesAgain(result, tags, unstable)) {
        for (std::size_t i = 0; i < count; ++i) {
            if (unstable[i]) {
                // The name goes back to its uncut text but keeps its replaced spaces.
                result[i] = texts[i];
            }
        }
        // Putting some names back changes the folder the others are judged in, so the mixed list
        // is checked again. If anything in it would still be cut, the whole folder returns to its
        // original names, "%20" included.
        if (ChangesAgain(result, tags, unstable)) {
            for (std::size_t i = 0; i < count; ++i) {
                // The earlier marks are overwritten: now a name counts as unstable if the first
                // pass would have changed it, by a cut or by replaced spaces.
                unstable[i] = texts[i].substr(decisions[i].cut) != names[i];
                result[i] = names[i];
            }
        }
    }

    AlbumNumbering numbering;
    numbering.entries.reserve(count);
    std::string byDefault;
    for (std::size_t i = 0; i < count; ++i) {
        numbering.newNames.Add(result[i]);
        const Decision& decision = decisions[i];
        CleanFileName(names[i], replaceEscapedSpaces, byDefault);
        // A reason is given only where the result differs from what cleaning the original name
        // alone would produce.
        const AlbumReason reason = result[i] == byDefault ? AlbumReason::None
                                   : unstable[i]          ? AlbumReason::WouldChangeAgain
                                                          : ReasonOf(decision.settled);
        // An unstable name kept its number, so the track read from it is dropped; the doubt noted
        // in the first pass is still passed on.
        numbering.entries.push_back(
            {unstable[i] ? std::nullopt : decision.track, reason, decision.inDoubt});
    }
    return numbering;
}

}  // namespace kestrava
