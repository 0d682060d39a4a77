// Portable names: a name made safe for FAT and exFAT sticks, SD cards and NTFS as Windows (and
// ntfs-3g's windows_names) takes it. This header is the one place that states the rule; the
// table of replacements lives in portable_names.cpp and nowhere else.
//
// Names are raw bytes. The rule, in order:
//  1. The characters those file systems refuse are replaced readably:
//       ":" between words      " - "  (spaces around it merge into it: "A: B", "A :B" -> "A - B";
//                                      a standalone "-" right after it merges too)
//       ":" between digits     "-"    ("12:30" -> "12-30")
//       ":" at either end      goes   (also before the extension: "Why:.mp3" -> "Why.mp3")
//       "?" "*"                go     ("Who? Me" -> "Who Me"; "A ? B" -> "A B")
//       "\""                   "'"
//       "<" ">" "|" "\\"       "-"    (not beside another "-": "A -> B" -> "A - B")
//       tab, LF, VT, FF, CR    " "    (not beside another space, and not at the front)
//       other controls         go     (U+0000-U+001F, U+007F)
//     Where a character goes, the spaces that meet there merge into one ("? Title" -> "Title").
//     Only ASCII bytes are touched, so a name that is not UTF-8 keeps every other byte.
//  2. A name that is valid UTF-8 (after step 1) is composed to NFC.
//  3. Trailing dots and spaces go: of the whole name, and for a file also of the name without
//     its extension ("Song .mp3" -> "Song.mp3", "Live..." -> "Live").
//  4. A reserved device name (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, COM and LPT with "¹"
//     "²" "³"; any case) as the part before the first dot, trailing spaces aside, gets a "_"
//     after it: "con.mp3" -> "con_.mp3", "LPT9.ogg" -> "LPT9_.ogg", "nul" -> "nul_".
//  5. An empty name, or one that starts with a dot, gets a "_" in front: ".mp3" -> "_.mp3",
//     "???" -> "_".
//  6. A name longer than 255 UTF-16 units (a name that is not UTF-8: 255 bytes) is cut at a
//     character boundary, before a combining mark's base where one is near, keeping an extension
//     of up to 16 bytes; then steps 3-5 once more. A UTF-8 name also never grows past the larger
//     of 255 bytes and its own length, so that a name its file system held still fits there.
//     A name that was not UTF-8 only in the part cut away goes through steps 2-6 again.
// The result is never empty, never starts with a dot, and the rule changes nothing on its own
// result. A name the rule does not change has no changes noted; one that is plain ASCII with
// nothing to change costs one scan.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrava {

// The printable characters FAT, exFAT and Windows refuse in a name, which step 1 replaces (control
// characters aside), for front ends that name those an entry held.
inline constexpr std::string_view kRefusedPrintableCharacters = "\\\"*:<>?|";

// One kind of change the rule made to a name.
enum class PortableChange : std::uint8_t {
    ReplacedCharacters = 1U << 0,    // " * : < > ? \ | replaced or removed (step 1)
    RemovedControls = 1U << 1,       // control characters removed or made spaces (step 1)
    Composed = 1U << 2,              // composed to NFC (step 2)
    TrailingDotsOrSpaces = 1U << 3,  // step 3
    ReservedName = 1U << 4,          // "_" after a device name (step 4)
    Prefixed = 1U << 5,              // "_" in front of an empty name or a leading dot (step 5)
    Shortened = 1U << 6,             // cut to the length limit (step 6)
};

// Every kind, in the order above, for front ends that list them.
inline constexpr std::array<PortableChange, 7> kPortableChangeKinds = {
    PortableChange::ReplacedCharacters, PortableChange::RemovedControls,
    PortableChange::Composed,           PortableChange::TrailingDotsOrSpaces,
    PortableChange::ReservedName,       PortableChange::Prefixed,
    PortableChange::Shortened,
};

// A set of kinds of change; empty when the name was already portable.
class PortableChanges {
public:
    bool Has(PortableChange kind) const { return (bits_ & static_cast<std::uint8_t>(kind)) != 0; }
    bool Empty() const { return bits_ == 0; }
    void Add(PortableChange kind) { bits_ |= static_cast<std::uint8_t>(kind); }
    friend bool operator==(PortableChanges, PortableChanges) = default;

private:
    std::uint8_t bits_ = 0;
};

struct PortableName {
    std::string name;
    PortableChanges changes;
    // False when the result is not valid UTF-8: its bytes were kept (apart from step 1), it was
    // not composed, and a file system that stores UTF-16 may still refuse it.
    bool validUtf8 = true;
};

// `name` (a file's, or a folder's when `directory`) made portable by the rule above.
PortableName MakePortable(std::string_view name, bool directory);
// The same into `result`, whose buffer is reused: no allocation for most names in a long run.
// `name` must not view `result.name`.
void MakePortable(std::string_view name, bool directory, PortableName& result);

// A key under which two names are one entry on FAT or exFAT: equal keys mean the names clash
// there. Letter case is folded (Unicode full case folding, so it errs towards a clash), both
// forms of a composed character count as one, and trailing dots and spaces are ignored, of the
// whole name and of the name without its extension. A name that is not UTF-8 has only its ASCII
// letters folded.
std::string PortableClashKey(std::string_view name);

}  // namespace kestrava
