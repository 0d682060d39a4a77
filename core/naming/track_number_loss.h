// Whether a rename takes away more than a track number, for the warning both front ends show.
#pragma once

#include <string_view>

namespace kestrava {

// True when `newName` is not an end of `name` (text past the front changed, such as a "%20"),
// when a digit stands right before the kept text (it belonged to it: "03_2Pac", "06-10th"), or
// when the removed front holds a second group of digits ("02 - 99 Luftballons"). With
// `frontIsTrackToken` the album numbering read the removed front as one track token, whose
// digits are all the track number's own (disc or side included: "2-01 Outro"); then only a
// change past the front counts.
bool LosesMoreThanTrackNumber(std::string_view name, std::string_view newName,
                              bool frontIsTrackToken = false);

}  // namespace kestrava
