// Portable names: a name made safe for FAT and exFAT sticks, SD cards and NTFS as Windows (and
// ntfs-3g's windows_names) takes it, and a name those already take left byte for byte. This
// header is the one place that states the rule; the table of replacements lives in
// refused_characters.cpp, the reserved names in reserved_names.cpp, and nowhere else.
//
// Names are raw bytes. The rule, in order:
//  1. The characters those file systems refuse are replaced readably:
//       ":" between words      " - "  ("Artist:Title" -> "Artist - Title")
//       ":" between digits     "-"    ("12:30" -> "12-30")
//       "<" ">" "|" "\\"       "-"    ("AC\\DC" -> "AC-DC", "A -> B" -> "A - B")
//       "?" "*"                go     ("Who? Me" -> "Who Me", "S*P*E*C*I*A*L" -> "SPECIAL")
//       "\""                   "'"
//       tab, LF, VT, FF, CR    " "
//       other controls         go     (U+0000-U+001F, U+007F)
//     A run of spaces, "-" and the refused characters above becomes one separator: " - " when it
//     holds a space and a "-" or ":" ("A: - B", "c:\\Users" has none: "c-Users"), " " when it
//     holds a space, "-" when it holds a "-", else what its ":" becomes or nothing. Such a run at
//     the start or the end of the name, or beside the extension's dot, goes ("? Intro.mp3" ->
//     "Intro.mp3", "<Live>" -> "Live", "Why:.mp3" -> "Why.mp3"); the name ends, and its
//     extension is the last dot, before what goes or ends it anyway (dots, spaces and such runs:
//     "A:.b.??" -> "A.b"). A run of the name's own spaces and "-" is kept as it is.
//     Where that would leave nothing, or a dot in front that the name did not have (once
//     trailing dots and spaces go), each refused character is written as its look-alike
//     instead: the full-width form of a printable one ("?" U+FF1F, "*" U+FF0A, ":" U+FF1A, and
//     "<" ">" "|" "\\" "\"" likewise), the Control Picture of a control character (tab U+2409):
//     "???.mp3" -> "？？？.mp3", "|*.what" -> "｜＊.what".
//     Only ASCII bytes are touched, so a name that is not UTF-8 keeps every other byte.
//  2. A name that is valid UTF-8 (after step 1) is composed to NFC.
//  3. Trailing dots and spaces of the whole name go ("Live..." -> "Live"); those before a file's
//     extension stay ("So Long....mp3", "Song .mp3" are kept). A name of nothing but dots and
//     spaces keeps its text up to its last dot and that dot as a full-width one (U+FF0E:
//     "..." -> "..．", ". ." -> ". ．", ". " -> ".．"); an empty name, or one of only spaces,
//     becomes "_".
//  4. A reserved device name (CON, PRN, AUX, NUL, COM0-COM9, LPT0-LPT9, COM and LPT with "¹"
//     "²" "³"; any case) as the part before the first dot, trailing spaces aside, gets a "_"
//     after it: "con.mp3" -> "con_.mp3", "LPT0.ogg" -> "LPT0_.ogg", "nul" -> "nul_".
//  5. A name that starts with a dot keeps it: a hidden name stays hidden (".a:b" -> ".a - b").
//  6. A name longer than 255 UTF-16 units (a name that is not UTF-8: 255 bytes) is cut at a
//     character boundary, before a combining mark's base where one is near, keeping an extension
//     of up to 16 bytes (a name that is not UTF-8 is not cut inside what reads as a UTF-8
//     character); the spaces, "-" and dots the cut leaves at its end go; then steps 3-4 once
//     more. A UTF-8 name also never grows past the larger of 255 bytes and its own length, so
//     that a name its file system held still fits there. A name that was not UTF-8 only in the
//     part cut away goes through steps 2-6 again.
// The result is never empty, starts with a dot only where the name did, and the rule changes
// nothing on its own result. A name the rule does not change has no changes noted; one that is
// plain ASCII with nothing to change costs one scan.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrava {

// The printable characters FAT, exFAT and Windows refuse in a name, which step 1 replaces (control
// characters aside), for front ends that name those an entry held.
inline constexpr std::string_view kRefusedPrintableCharacters = "\\\"*:<>?|";

// The full-width full stop: the look-alike of a dot that would hide a name or end it.
inline constexpr std::string_view kFullWidthDot = "\uFF0E";

// One kind of change the rule made to a name.
enum class PortableChange : std::uint8_t {
    ReplacedCharacters = 1U << 0,    // " * : < > ? \ | replaced or removed (step 1)
    RemovedControls = 1U << 1,       // control characters removed or made spaces (step 1)
    Composed = 1U << 2,              // composed to NFC (step 2)
    TrailingDotsOrSpaces = 1U << 3,  // step 3
    ReservedName = 1U << 4,          // "_" after a device name (step 4)
    Prefixed = 1U << 5,              // "_" for an empty name or one of spaces (step 3)
    Shortened = 1U << 6,             // cut to the length limit (step 6)
    LookAlikes = 1U << 7,            // refused characters, or a dot, written as look-alikes
};

// Every kind, in the order above, for front ends that list them.
inline constexpr std::array<PortableChange, 8> kPortableChangeKinds = {
    PortableChange::ReplacedCharacters, PortableChange::RemovedControls,
    PortableChange::Composed,           PortableChange::TrailingDotsOrSpaces,
    PortableChange::ReservedName,       PortableChange::Prefixed,
    PortableChange::Shortened,          PortableChange::LookAlikes,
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
// The same with every refused character written as its look-alike (step 1's fallback), for a
// caller whose next step would strip what the readable replacement leaves down to nothing.
void MakePortableWithLookAlikes(std::string_view name, bool directory, PortableName& result);

// A key under which two names are one entry on FAT or exFAT: equal keys mean the names clash
// there. Letter case is folded (Unicode full case folding, so it errs towards a clash), both
// forms of a composed character count as one, and trailing dots and spaces of the whole name are
// ignored (Windows drops them; those before an extension are part of the name). A name that is
// not UTF-8 has only its ASCII letters folded.
std::string PortableClashKey(std::string_view name);

}  // namespace kestrava
