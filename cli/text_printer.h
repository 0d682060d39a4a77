// The output for people: a line for each entry that changes or fails, names quoted and escaped
// for the terminal, then a summary line; --quiet keeps only the failures and the summary.
//
// In a tree, the folder's path once (quoted, "." for the chosen folder) before its entries'
// lines, nothing for a folder without any; a folder left out is named with why ("not entered:
// a hidden folder"), and the summary adds " in N folders" and the folders left out. Undo ends
// with "N restored, N already in place, N not restored".
#pragma once

#include "report_output.h"

namespace kestrava::cli {

const ReportPrinter& TextPrinter();

}  // namespace kestrava::cli
