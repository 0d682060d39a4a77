// What the two output forms share beyond their words: paths below the chosen folder, and the
// walk over an undo report that knows each result's folder.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "journal/undo.h"

namespace kestrava::cli {

// "folder/name", or the name alone in the chosen folder ("").
std::string PathIn(std::string_view folder, std::string_view name);

// Calls `visit` for each result of `report` in order, with the path of the result's folder
// relative to the chosen one ("" for the chosen folder itself).
void ForEachUndoResult(
    const UndoReport& report,
    const std::function<void(const UndoResult& result, std::string_view folder)>& visit);

}  // namespace kestrava::cli
