#include "text_printer.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "name_escaping.h"
#include "reason_text.h"
#include "report_walk.h"
#include "run/name_holders.h"

namespace kestrava::cli {
namespace {

void PrintLine(std::FILE* out, const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputc('\n', out);
}

// How undo knew the entry again, as words after its names; none where by its device and inode,
// or by its old name alone (then nothing was renamed).
const char* DescribeMatch(UndoMatch match) {
    switch (match) {
        case UndoMatch::None:
        case UndoMatch::SameDeviceAndInode:
        case UndoMatch::OldNameOnly:
            return "";
        case UndoMatch::SameSizeAndTime:
            return " (known by its size and modification time: its device or inode number "
                   "changed, or the volume cannot be told apart)";
        case UndoMatch::ReservedName:
            return " (known by its names: the run had reserved the new name and the old one was "
                   "free)";
        case UndoMatch::SecondName:
            return " (it bore both names: the new one was removed)";
    }
    return "";
}

const char* DescribeFolderProblem(FolderProblem problem) {
    switch (problem) {
        case FolderProblem::OtherFileSystem:
            return "not entered: another file system is mounted there";
        case FolderProblem::AlreadyMet:
            return "not entered: the same folder was met before (a bind mount)";
        case FolderProblem::Unreadable:
            return "cannot read folder";
        case FolderProblem::HiddenFolder:
            return "not entered: a hidden folder";
        case FolderProblem::SymbolicLink:
            return "not entered: a symbolic link to a folder";
        case FolderProblem::ContainsItself:
            return "not entered: it holds what a folder above it holds (a link the server follows "
                   "back up)";
    }
    return "";
}

void PrintPlaceholderResult(std::FILE* out, const UndoResult& result, const OutputStyle& style,
                            std::string_view folder) {
    const std::string name = QuotedForTerminal(PathIn(folder, result.entry->newName));
    if (result.reason == UndoReason::CannotTell) {
        PrintLine(out, name + ": " + DescribeUndoReason(result));
    } else if (result.outcome != UndoOutcome::PlaceholderRemoved) {
        PrintLine(out, name + ": the empty placeholder the run had left could not be removed: " +
                           DescribeUndoReason(result));
    } else if (!style.quiet) {
        PrintLine(out, name + ": removed the empty placeholder the run had left");
    }
}

void PrintUndoResult(std::FILE* out, const UndoResult& result, const OutputStyle& style,
                     std::string_view folder) {
    // Undo renames from the name the run gave back to the name the entry had.
    const JournalEntry& entry = *result.entry;
    if (result.outcome == UndoOutcome::Restored && !style.quiet) {
        PrintLine(out, QuotedForTerminal(PathIn(folder, entry.newName)) + " -> " +
                           QuotedForTerminal(entry.oldName) + DescribeMatch(result.match));
    } else if (result.outcome == UndoOutcome::NotRestored) {
        PrintLine(out, QuotedForTerminal(PathIn(folder, entry.newName)) + ": not put back to " +
                           QuotedForTerminal(entry.oldName) + ": " + DescribeUndoReason(result));
    }
}

// Whether an entry that keeps its name has something to say: in album mode, that it is kept
// otherwise than the default rule would keep it; with --pad, that a number at its front is not
// taken for its track number; with --portable, that it is not UTF-8, or that
// FAT takes its name for another's the run keeps.
bool KeptWithNote(const EntryReport& entry, const OutputStyle& style) {
    return (style.album && entry.albumReason != AlbumReason::None) ||
           (style.pad && entry.pad && KeptNumberOfItsOwn(*entry.pad)) ||
           (entry.portable &&
            (!entry.portable->validUtf8 || entry.portable->twinOf != PortableNote::kNoTwin));
}

// Whether the entry has a line.
bool Shown(const EntryReport& entry, const OutputStyle& style) {
    switch (entry.outcome) {
        case Outcome::Renamed:
        case Outcome::LeftOut:
            return !style.quiet;
        case Outcome::NotRenamed:
        case Outcome::NotReached:
        case Outcome::MayBeRefused:
            return true;
        case Outcome::AlreadyClean:
            return KeptWithNote(entry, style) && !style.quiet;
    }
    return false;
}

// The entry of the run that takes a refused entry's new name first (FindNameHolders); when the
// run made names portable, also the name it takes where that differs from the refused entry's
// own new name (in case, say) and the two are one name only on FAT and exFAT.
struct Holder {
    std::string_view name;
    std::string_view newName;
    // An entry that keeps its name: the one kept before it that FAT takes for the same name.
    std::string_view twin;
};

std::vector<Holder> HoldersOf(const RunReport& report) {
    const std::vector<std::string_view> names = FindNameHolders(report);
    std::vector<Holder> holders(names.size());
    std::unordered_map<std::string_view, std::string_view> newNameOf;  // filled on first need
    for (std::size_t i = 0; i < names.size(); ++i) {
        holders[i].name = names[i];
        if (names[i].empty()) {
            const EntryReport kept = report[i];
            if (kept.portable && kept.portable->twinOf != PortableNote::kNoTwin) {
                holders[i].twin = report[kept.portable->twinOf].name;
            }
            continue;
        }
        const EntryReport refused = report[i];
        if (!refused.portable) {
            continue;
        }
        if (newNameOf.empty()) {
            for (std::size_t j = 0; j < report.size(); ++j) {
                newNameOf.emplace(report[j].name, report[j].newName);
            }
        }
        if (const std::string_view taken = newNameOf[names[i]]; taken != refused.newName) {
            holders[i].newName = taken;
        }
    }
    return holders;
}

// Why an entry failed; for a name another entry of the run takes first, that entry.
std::string FailureText(const EntryReport& entry, const Holder& holder, const OutputStyle& style) {
    if (holder.name.empty()) {
        return DescribeReason(entry);
    }
    std::string text = QuotedForTerminal(holder.name) +
                       (style.dryRun ? " would take that name first" : " took that name first");
    if (!holder.newName.empty()) {
        text += " as " + QuotedForTerminal(holder.newName) + " (one name on FAT and exFAT)";
    }
    return text;
}

// The words in brackets after a renamed entry, or after "kept: ": why album mode names it as it
// does, why padding kept a number as it is, and what the portable rule changed.
std::string EntryNote(const EntryReport& entry, const OutputStyle& style) {
    std::string note = style.album ? DescribeAlbumReason(entry) : std::string();
    if (style.pad && entry.pad && KeptNumberOfItsOwn(*entry.pad)) {
        note = DescribePadReason(entry);
    }
    const std::string portable = DescribePortableNote(entry);
    if (!note.empty() && !portable.empty()) {
        note += "; ";
    }
    return note + portable;
}

// " (note)", or nothing for no note.
std::string Bracketed(const std::string& note) {
    return note.empty() ? note : " (" + note + ")";
}

void PrintRunEntry(std::FILE* out, const EntryReport& entry, const Holder& holder,
                   const OutputStyle& style) {
    // Quiet shows failures only: a quiet run over a large folder escapes no name it won't print.
    const bool failure = entry.outcome == Outcome::MayBeRefused ||
                         entry.outcome == Outcome::NotRenamed ||
                         entry.outcome == Outcome::NotReached;
    if (style.quiet && !failure) {
        return;
    }
    const std::string name = QuotedForTerminal(entry.name);
    if (entry.outcome == Outcome::Renamed && !style.quiet) {
        PrintLine(out, name + " -> " + QuotedForTerminal(entry.newName) +
                           Bracketed(EntryNote(entry, style)));
    } else if (entry.outcome == Outcome::AlreadyClean && KeptWithNote(entry, style) &&
               !style.quiet) {
        std::string note = EntryNote(entry, style);
        if (!holder.twin.empty()) {
            note += (note.empty() ? "" : "; ") + std::string("one name on FAT and exFAT with ") +
                    QuotedForTerminal(holder.twin);
        }
        PrintLine(out, name + ": kept: " + note);
    } else if (entry.outcome == Outcome::MayBeRefused) {
        PrintLine(out, name + " -> " + QuotedForTerminal(entry.newName) +
                           ": may be refused: " + DescribeReason(entry));
    } else if (entry.outcome == Outcome::NotRenamed) {
        // What the portable rule changed tells apart twins that look alike (composed or not).
        PrintLine(out, name + (style.dryRun ? ": would not be renamed to " : ": not renamed to ") +
                           QuotedForTerminal(entry.newName) +
                           Bracketed(DescribePortableNote(entry)) + ": " +
                           FailureText(entry, holder, style));
    } else if ((entry.outcome == Outcome::LeftOut && !style.quiet) ||
               entry.outcome == Outcome::NotReached) {
        PrintLine(out, name + ": " + DescribeReason(entry));
    }
}

// The outcomes only some runs have (a stopped run has entries not reached), after the
// summary's usual three: empty for other runs.
template <typename Report>
std::string UncommonTotals(const Report& report) {
    std::string text;
    if (report.leftOut() != 0) {
        text += ", " + std::to_string(report.leftOut()) + " left out";
    }
    if (report.notReached() != 0) {
        text += ", " + std::to_string(report.notReached()) + " not reached";
    }
    if (report.mayBeRefused() != 0) {
        text += ", " + std::to_string(report.mayBeRefused()) + " may be refused";
    }
    return text;
}

// The summary line of a run, or of a tree run with its folders' words after the totals.
template <typename Report>
void PrintSummary(std::FILE* out, const Report& report, const OutputStyle& style,
                  const std::string& more = {}) {
    if (style.dryRun) {
        std::fprintf(out,
                     "dry run, nothing changed: %zu would be renamed, %zu already clean, %zu would "
                     "not be renamed%s%s\n",
                     report.renamed(), report.alreadyClean(), report.notRenamed(),
                     UncommonTotals(report).c_str(), more.c_str());
    } else {
        std::fprintf(out, "%zu renamed, %zu already clean, %zu not renamed%s%s\n", report.renamed(),
                     report.alreadyClean(), report.notRenamed(), UncommonTotals(report).c_str(),
                     more.c_str());
    }
}

// " in 3 folders, 1 not entered, 1 unreadable": what a tree run's summary adds.
std::string FolderTotals(std::size_t folders, std::size_t skipped, std::size_t unreadable) {
    std::string text = " in " + std::to_string(folders) + (folders == 1 ? " folder" : " folders");
    if (skipped != 0) {
        text += ", " + std::to_string(skipped) + " not entered";
    }
    if (unreadable != 0) {
        text += ", " + std::to_string(unreadable) + " unreadable";
    }
    return text;
}

class Printer final : public ReportPrinter {
public:
    void PrintRun(std::FILE* out, const RunReport& report,
                  const OutputStyle& style) const override {
        const std::vector<Holder> holders = HoldersOf(report);
        for (std::size_t i = 0; i < report.size(); ++i) {
            PrintRunEntry(out, report[i], holders[i], style);
        }
        PrintSummary(out, report, style);
    }

    void PrintUndo(std::FILE* out, const UndoReport& report,
                   const OutputStyle& style) const override {
        ForEachUndoResult(report, [&](const UndoResult& result, std::string_view folder) {
            if (result.entry->record == JournalRecord::Placeholder) {
                PrintPlaceholderResult(out, result, style, folder);
            } else {
                PrintUndoResult(out, result, style, folder);
            }
        });
        if (report.volumeUnknown && !report.results.empty() && !style.quiet) {
            PrintLine(out,
                      "this file system gives its volume no identity: another volume cannot be "
                      "told apart from it, so files were known only by their size and "
                      "modification time");
        }
        std::fprintf(out, "%zu restored, %zu already in place, %zu not restored\n",
                     report.count(UndoOutcome::Restored), report.count(UndoOutcome::AlreadyInPlace),
                     report.count(UndoOutcome::NotRestored));
    }

    void PrintCount(std::FILE* out, std::size_t count) const override {
        std::fprintf(out, "%zu\n", count);
    }

    void PrintFolder(std::FILE* out, std::string_view folder, const RunReport& report,
                     const OutputStyle& style) const override {
        const std::vector<Holder> holders = HoldersOf(report);
        bool named = false;
        for (std::size_t i = 0; i < report.size(); ++i) {
            if (!Shown(report[i], style)) {
                continue;
            }
            if (!named) {
                PrintLine(out, QuotedForTerminal(folder.empty() ? "." : folder) + ":");
                named = true;
            }
            PrintRunEntry(out, report[i], holders[i], style);
        }
        if (report.directoryError() != 0) {
            PrintFolderProblem(out, folder, FolderProblem::Unreadable, report.directoryError());
        }
    }

    void PrintFolderProblem(std::FILE* out, std::string_view folder, FolderProblem problem,
                            int error) const override {
        PrintLine(out, QuotedForTerminal(folder) + ": " + DescribeFolderProblem(problem) +
                           (error != 0 ? std::string(": ") + std::strerror(error) : ""));
    }

    void PrintTreeSummary(std::FILE* out, const TreeReport& report,
                          const OutputStyle& style) const override {
        PrintSummary(out, report, style,
                     FolderTotals(report.folders, report.foldersSkipped, report.foldersUnreadable));
    }

    void PrintTreeCount(std::FILE* out, const TreeCount& count) const override {
        std::fprintf(
            out, "%zu %s%s\n", count.entries, count.entries == 1 ? "entry" : "entries",
            FolderTotals(count.folders, count.foldersSkipped, count.foldersUnreadable).c_str());
    }
};

}  // namespace

const ReportPrinter& TextPrinter() {
    static const Printer printer;
    return printer;
}

}  // namespace kestrava::cli
