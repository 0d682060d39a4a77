// The output for programs: one JSON object a line, plain ASCII, each name also in hexadecimal
// ("name_hex") so that a name that is not UTF-8 keeps every byte.
//
// A run: an object for every entry met ("outcome", "reason", "message"...), then
// {"summary": {...}}; undo the same, with "volume_unknown" in the summary. In a tree, each entry
// of a folder below the chosen one also has "path" and "path_hex", its path relative to the
// chosen folder; a folder left out is {"folder", "folder_hex", "problem"}, with "errno" and
// "message" where the system said why; the summary adds the folders' totals and "stopped". A
// count is {"count": N}, with the folders' totals for a tree.
#pragma once

#include "report_output.h"

namespace kestrava::cli {

const ReportPrinter& JsonPrinter();

}  // namespace kestrava::cli
