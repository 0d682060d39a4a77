// naming/ owns the rules that make a new name from an old one: the default rule, track tokens,
// album numbering, track padding, the tag-aware rule, the loss check and case folding; pure
// functions of names.
//
// The naming steps a user chooses for a run, one flag each. The rules read the flags they honour
// from here, and the plan (PlanFolder) composes the steps in one place: a new naming step is a
// unit of its own, a flag here, and one line there.
#pragma once

namespace kestrava {

struct NamingChoices {
    // Also turn each "%20" into a space; every rule honours it.
    bool replaceEscapedSpaces = false;
    // Keep the digits an entry's own title or artist tag begins with (CleanFileNameKeepingTags).
    bool useTags = false;
    // Take only each folder's track numbers away (NumberAlbum) instead of the whole leading run.
    bool album = false;
    // Instead of taking track numbers away, keep each folder's and write them at its width
    // (PadTrackNumbers). Excludes `album`.
    bool pad = false;
    // Then make each new name one that FAT, exFAT and Windows accept (MakePortable), and refuse a
    // rename whose new name would clash there with another entry's (PortableClashKey).
    bool portable = false;
};

}  // namespace kestrava
