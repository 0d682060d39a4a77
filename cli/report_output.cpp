#include "report_output.h"

#include <nlohmann/json.hpp>

#include <string>

#include "name_escaping.h"
#include "reason_text.h"

namespace kestrava::cli {
namespace {

using Json = nlohmann::ordered_json;

// The escaping of non-ASCII characters keeps the JSON plain ASCII, safe on any terminal.
void PrintJsonLine(std::FILE* out, const Json& line) {
    const std::string text = line.dump(-1, ' ', true);
    std::fwrite(text.data(), 1, text.size(), out);
    std::fputc('\n', out);
}

void PrintTextLine(std::FILE* out, const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputc('\n', out);
}

Json NamesOf(std::string_view name, std::string_view newName) {
    return Json{{"name", ToUtf8Lossy(name)},
                {"name_hex", ToHex(name)},
                {"new_name", ToUtf8Lossy(newName)},
                {"new_name_hex", ToHex(newName)}};
}

const char* OutcomeText(Outcome outcome) {
    switch (outcome) {
        case Outcome::Renamed:
            return "renamed";
        case Outcome::AlreadyClean:
            return "already_clean";
        case Outcome::NotRenamed:
            return "not_renamed";
        case Outcome::LeftOut:
            return "left_out";
        case Outcome::NotReached:
            return "not_reached";
    }
    return "";
}

const char* ReasonText(Reason reason) {
    switch (reason) {
        case Reason::None:
            return "";
        case Reason::TargetExists:
            return "target_exists";
        case Reason::WouldBeHidden:
            return "would_be_hidden";
        case Reason::UnusableName:
            return "unusable_name";
        case Reason::SystemError:
            return "system_error";
    }
    return "";
}

const char* UndoOutcomeText(UndoOutcome outcome) {
    switch (outcome) {
        case UndoOutcome::Restored:
            return "restored";
        case UndoOutcome::AlreadyInPlace:
            return "already_in_place";
        case UndoOutcome::NotRestored:
            return "not_restored";
    }
    return "";
}

void PrintRunEntryJson(std::FILE* out, const EntryReport& entry) {
    Json line = NamesOf(entry.name, entry.newName);
    line["outcome"] = OutcomeText(entry.outcome);
    if (entry.outcome == Outcome::NotRenamed) {
        line["reason"] = ReasonText(entry.reason);
        if (entry.reason == Reason::SystemError) {
            line["errno"] = entry.error;
        }
    }
    if (const std::string message = DescribeReason(entry); !message.empty()) {
        line["message"] = message;
    }
    PrintJsonLine(out, line);
}

void PrintRunEntryText(std::FILE* out, const EntryReport& entry, const OutputStyle& style) {
    if (entry.outcome == Outcome::Renamed && !style.quiet) {
        PrintTextLine(out,
                      QuotedForTerminal(entry.name) + " -> " + QuotedForTerminal(entry.newName));
    } else if (entry.outcome == Outcome::NotRenamed) {
        PrintTextLine(out, QuotedForTerminal(entry.name) +
                               (style.dryRun ? ": would not be renamed to " : ": not renamed to ") +
                               QuotedForTerminal(entry.newName) + ": " + DescribeReason(entry));
    } else if ((entry.outcome == Outcome::LeftOut && !style.quiet) ||
               entry.outcome == Outcome::NotReached) {
        PrintTextLine(out, QuotedForTerminal(entry.name) + ": " + DescribeReason(entry));
    }
}

// The outcomes only some runs have (a stopped run has entries not reached), after the
// summary's usual three: empty for other runs.
std::string UncommonTotals(const RunReport& report) {
    std::string text;
    if (report.leftOut() != 0) {
        text += ", " + std::to_string(report.leftOut()) + " left out";
    }
    if (report.notReached() != 0) {
        text += ", " + std::to_string(report.notReached()) + " not reached";
    }
    return text;
}

}  // namespace

void PrintRunReport(std::FILE* out, const RunReport& report, const OutputStyle& style) {
    for (std::size_t i = 0; i < report.size(); ++i) {
        if (style.json) {
            PrintRunEntryJson(out, report[i]);
        } else {
            PrintRunEntryText(out, report[i], style);
        }
    }
    if (style.json) {
        Json summary{{"renamed", report.renamed()},
                     {"already_clean", report.alreadyClean()},
                     {"not_renamed", report.notRenamed()}};
        if (report.leftOut() != 0) {
            summary["left_out"] = report.leftOut();
        }
        if (report.notReached() != 0) {
            summary["not_reached"] = report.notReached();
        }
        summary["dry_run"] = style.dryRun;
        PrintJsonLine(out, Json{{"summary", summary}});
    } else if (style.dryRun) {
        std::fprintf(out,
                     "dry run, nothing changed: %zu would be renamed, %zu already clean, %zu would "
                     "not be renamed%s\n",
                     report.renamed(), report.alreadyClean(), report.notRenamed(),
                     UncommonTotals(report).c_str());
    } else {
        std::fprintf(out, "%zu renamed, %zu already clean, %zu not renamed%s\n", report.renamed(),
                     report.alreadyClean(), report.notRenamed(), UncommonTotals(report).c_str());
    }
}

void PrintUndoReport(std::FILE* out, const UndoReport& report, const OutputStyle& style) {
    for (const UndoResult& result : report.results) {
        // Undo renames from the name the run gave back to the name the entry had.
        const JournalEntry& entry = *result.entry;
        if (style.json) {
            Json line = NamesOf(entry.newName, entry.oldName);
            line["outcome"] = UndoOutcomeText(result.outcome);
            if (result.outcome == UndoOutcome::NotRestored) {
                line["message"] = result.reason;
            }
            PrintJsonLine(out, line);
        } else if (result.outcome == UndoOutcome::Restored && !style.quiet) {
            PrintTextLine(
                out, QuotedForTerminal(entry.newName) + " -> " + QuotedForTerminal(entry.oldName));
        } else if (result.outcome == UndoOutcome::NotRestored) {
            PrintTextLine(out, QuotedForTerminal(entry.newName) + ": not put back to " +
                                   QuotedForTerminal(entry.oldName) + ": " + result.reason);
        }
    }
    const std::size_t restored = report.totals[static_cast<int>(UndoOutcome::Restored)];
    const std::size_t inPlace = report.totals[static_cast<int>(UndoOutcome::AlreadyInPlace)];
    const std::size_t notRestored = report.totals[static_cast<int>(UndoOutcome::NotRestored)];
    if (style.json) {
        PrintJsonLine(out, Json{{"summary",
                                 {{"restored", restored},
                                  {"already_in_place", inPlace},
                                  {"not_restored", notRestored}}}});
    } else {
        std::fprintf(out, "%zu restored, %zu already in place, %zu not restored\n", restored,
                     inPlace, notRestored);
    }
}

void PrintCount(std::FILE* out, std::size_t count, const OutputStyle& style) {
    if (style.json) {
        PrintJsonLine(out, Json{{"count", count}});
    } else {
        std::fprintf(out, "%zu\n", count);
    }
}

}  // namespace kestrava::cli
