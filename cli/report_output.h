// How a run's results are shown: lines for people (text_printer.h), or JSON lines for programs
// (json_printer.h), as the style asks.
#pragma once

#include <cstdio>
#include <string_view>

#include "journal/undo.h"
#include "options.h"
#include "run/batch_rename.h"
#include "run/tree_run.h"

namespace kestrava::cli {

struct OutputStyle {
    bool json = false;
    bool quiet = false;     // people's output: only the failures and the summary
    bool dryRun = false;    // nothing was changed: say what would have been
    bool usedTags = false;  // the run read tags: JSON says which tag kept digits
    bool album = false;     // the run took away only track numbers: say which, and why
    bool pad = false;       // the run padded track numbers: say which, and why not
    bool portable = false;  // the run made names portable: say what that changed
};

// How a rename run's results are shown, as the options ask.
inline OutputStyle RunStyle(const Options& options) {
    return {.json = options.json,
            .quiet = options.quiet,
            .dryRun = options.dryRun,
            .usedTags = options.naming.useTags,
            .album = options.naming.album,
            .pad = options.naming.pad,
            .portable = options.naming.portable};
}

// One form of output: lines for people (TextPrinter, text_printer.h) or JSON lines for programs
// (JsonPrinter, json_printer.h). Each writes every report the command line prints; the style
// says what more to show (quiet, dry run, tags, album, padding, portable names).
class ReportPrinter {
public:
    virtual ~ReportPrinter() = default;
    virtual void PrintRun(std::FILE* out, const RunReport& report,
                          const OutputStyle& style) const = 0;
    virtual void PrintUndo(std::FILE* out, const UndoReport& report,
                           const OutputStyle& style) const = 0;
    virtual void PrintCount(std::FILE* out, std::size_t count) const = 0;
    virtual void PrintFolder(std::FILE* out, std::string_view folder, const RunReport& report,
                             const OutputStyle& style) const = 0;
    virtual void PrintFolderProblem(std::FILE* out, std::string_view folder, FolderProblem problem,
                                    int error) const = 0;
    virtual void PrintTreeSummary(std::FILE* out, const TreeReport& report,
                                  const OutputStyle& style) const = 0;
    virtual void PrintTreeCount(std::FILE* out, const TreeCount& count) const = 0;
};

// The printer of the form the style asks for.
const ReportPrinter& PrinterFor(const OutputStyle& style);

// People: one line per entry that changes or fails, then the summary. JSON: one object per
// entry met, then {"summary": {...}}.
void PrintRunReport(std::FILE* out, const RunReport& report, const OutputStyle& style);
void PrintUndoReport(std::FILE* out, const UndoReport& report, const OutputStyle& style);
void PrintCount(std::FILE* out, std::size_t count, const OutputStyle& style);

// A tree run, folder by folder as it goes. People: the folder's path once (quoted, "." for the
// chosen folder), then its entries' lines, nothing for a folder without any. JSON: each entry
// also has "path" and "path_hex", the path of the entry relative to the chosen folder.
void PrintFolderReport(std::FILE* out, std::string_view folder, const RunReport& report,
                       const OutputStyle& style);
// A folder not entered or not read, and why.
void PrintFolderProblem(std::FILE* out, std::string_view folder, FolderProblem problem, int error,
                        const OutputStyle& style);
void PrintTreeSummary(std::FILE* out, const TreeReport& report, const OutputStyle& style);
void PrintTreeCount(std::FILE* out, const TreeCount& count, const OutputStyle& style);

}  // namespace kestrava::cli
