/*
 * Turns the reports of runs, undos and counts into JSON lines on an output stream. For a run, the
 * entries are matched with the names that other entries hold, each entry becomes one object, and
 * the summary follows. Undo results are split by the kind of their journal record before they are
 * printed. Each path builds an ordered object, whose keys come out in the order they were set, and
 * ends in the one function that writes a line. The printer keeps no state of its own, so one
 * shared instance serves the whole program.
 */
#include "json_printer.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "json_codes.h"
#include "name_escaping.h"
#include "reason_text.h"
#include "report_walk.h"
#include "run/name_holders.h"

namespace kestrava::cli {
namespace {

using Json = nlohmann::ordered_json;

// The escaping of non-ASCII characters keeps the JSON plain ASCII, safe on any terminal.
void PrintLine(std::FILE* out, const Json& line) {
    // An indent of -1 keeps the object on one line, which the format of one object a line rests
    // on. The library's default handling throws on a string that is not UTF-8, so raw names must
    // pass through ToUtf8Lossy before they reach this point.
    const std::string text = line.dump(-1, ' ', true);
    // A failed write is not handled here: it stays in the stream's error flag, which FinishOutput
    // in main.cpp reads at the end and turns into the exit status.
    std::fwrite(text.data(), 1, text.size(), out);
    std::fputc('\n', out);
}

// Each name goes out twice because the readable form can be ambiguous: the single bytes FF and FE
// both show as U+FFFD, and only the hexadecimal form tells them apart.
Json NamesOf(std::string_view name, std::string_view newName) {
    return Json{{"name", ToUtf8Lossy(name)},
                {"name_hex", ToHex(name)},
                {"new_name", ToUtf8Lossy(newName)},
                {"new_name_hex", ToHex(newName)}};
}

// Names in a folder below the chosen one carry its path too.
void AddPath(Json& line, std::string_view folder, std::string_view name) {
    // An empty folder stands for the chosen one, whose entries get neither path key.
    if (!folder.empty()) {
        const std::string path = PathIn(folder, name);
        line["path"] = ToUtf8Lossy(path);
        line["path_hex"] = ToHex(path);
    }
}

Json TrackJson(const std::optional<AlbumTrack>& track) {
    if (!track) {
        // This becomes a JSON null, so the key is still there for an entry without a track number.
        return nullptr;
    }
    Json json{{"disc", track->disc}, {"number", track->number}};
    if (track->side != 0) {
        // A bare char would be stored as a number, 65 for 'A'; a string of one character gives
        // "A". Disc 0, number 7 and side 'A' give {"disc":0,"number":7,"side":"A"}.
        json["side"] = std::string(1, track->side);
    }
    return json;
}

// The kinds of change the portable rule made, in the order the rule makes them.
Json PortableChangesJson(const std::optional<PortableNote>& note) {
    // Starting from an explicit array makes an entry with no note or no changes print [] where a
    // default value would print null.
    Json changes = Json::array();
    for (const PortableChange kind : kPortableChangeKinds) {
        if (note && note->changes.Has(kind)) {
            changes.push_back(PortableChangeCode(kind));
        }
    }
    return changes;
}

// `twin`: for an entry that keeps its name, the entry kept before it that FAT takes for the
// same name.
void PrintRunEntry(std::FILE* out, const EntryReport& entry, std::string_view holder,
                   std::string_view twin, const OutputStyle& style, std::string_view folder) {
    Json line = NamesOf(entry.name, entry.newName);
    AddPath(line, folder, entry.name);
    line["outcome"] = OutcomeCode(entry.outcome);
    line["loses_more_than_track_number"] = entry.LosesMoreThanTrackNumber();
    if (style.usedTags) {
        const char* keptBy = KeptByCode(entry.keptBy);
        // A null pointer must not be made into a JSON string, so it is turned into null first. The
        // key is missing altogether when tags were not used.
        line["kept_by"] = keptBy == nullptr ? Json(nullptr) : Json(keptBy);
    }
    if (style.album) {
        line["track"] = TrackJson(entry.track);
        if (const char* code = AlbumReasonCode(entry.albumReason); code != nullptr) {
            line["album_reason"] = code;
            line["album_message"] = DescribeAlbumReason(entry);
        }
    }
    // ParseOptions refuses --pad together with --album, so "track" is set by one of the two blocks
    // and not overwritten by the other.
    if (style.pad && entry.pad) {
        line["track"] = TrackJson(entry.pad->track);
        line["pad_reason"] = PadReasonCode(entry.pad->reason);
        line["pad_message"] = DescribePadReason(entry);
    }
    if (style.portable) {
        line["portable_changes"] = PortableChangesJson(entry.portable);
        if (entry.portable && !entry.portable->validUtf8) {
            line["portable_valid_utf8"] = false;
        }
        if (!twin.empty()) {
            line["portable_twin_of"] = ToUtf8Lossy(twin);
            line["portable_twin_of_hex"] = ToHex(twin);
        }
    }
    // The reason goes with entries that failed or may fail, and with the run's own journal
    // whatever its outcome. An errno is added just for a system error, where the number has a
    // meaning.
    if (entry.outcome == Outcome::NotRenamed || entry.outcome == Outcome::MayBeRefused ||
        entry.reason == Reason::OwnJournal) {
        line["reason"] = ReasonCode(entry.reason);
        if (entry.reason == Reason::SystemError) {
            line["errno"] = entry.error;
        }
    }
    if (!holder.empty()) {
        line["taken_by"] = ToUtf8Lossy(holder);
        line["taken_by_hex"] = ToHex(holder);
    }
    // When another entry holds the wanted name, that explanation replaces the general one, while
    // "taken_by" says which entry it is. An empty message leaves the key out.
    const std::string message =
        holder.empty() ? DescribeReason(entry) : "another entry of the run takes that name first";
    if (!message.empty()) {
        line["message"] = message;
    }
    PrintLine(out, line);
}

// Every entry of one folder's run ("" for the chosen folder).
void PrintEntries(std::FILE* out, std::string_view folder, const RunReport& report,
                  const OutputStyle& style) {
    // Worked out once for the whole report, since a holder is another entry of it; holders[i]
    // belongs to report[i].
    const std::vector<std::string_view> holders = FindNameHolders(report);
    for (std::size_t i = 0; i < report.size(); ++i) {
        const EntryReport entry = report[i];
        // twinOf is an index into this same report, so the kNoTwin marker must be ruled out before
        // it is used: a twinOf of 3 names report[3].
        const bool twinned = entry.portable && entry.portable->twinOf != PortableNote::kNoTwin;
        PrintRunEntry(out, entry, holders[i],
                      twinned ? report[entry.portable->twinOf].name : std::string_view(), style,
                      folder);
    }
}

// A run's summary, or a tree run's with its folders' totals in `more`.
template <typename Report>
void PrintSummary(std::FILE* out, const Report& report, const OutputStyle& style,
                  const Json& more = Json::object()) {
    // These three counts are present even at 0, so a reader can rely on them; the ones below
    // appear when they are not 0.
    Json summary{{"renamed", report.renamed()},
                 {"already_clean", report.alreadyClean()},
                 {"not_renamed", report.notRenamed()}};
    // The outcomes only some runs have (a stopped run has entries not reached).
    if (report.leftOut() != 0) {
        summary["left_out"] = report.leftOut();
    }
    if (report.notReached() != 0) {
        summary["not_reached"] = report.notReached();
    }
    if (report.mayBeRefused() != 0) {
        summary["may_be_refused"] = report.mayBeRefused();
    }
    summary["dry_run"] = style.dryRun;
    // Merged last, so the folders' totals follow "dry_run". A key present in both would take the
    // value from `more`, which has to be an object, hence the empty object as default.
    summary.update(more);
    PrintLine(out, Json{{"summary", summary}});
}

// A placeholder has no old and new name to report, so the line carries one path, with the folder
// already joined in. A successful removal gets no message; a CannotTell reason gets a code instead
// of an errno, as no system call's error explains it.
void PrintPlaceholderResult(std::FILE* out, const UndoResult& result, std::string_view folder) {
    const std::string name = PathIn(folder, result.entry->newName);
    Json line{{"placeholder", ToUtf8Lossy(name)},
              {"placeholder_hex", ToHex(name)},
              {"outcome", UndoOutcomeCode(result.outcome)}};
    if (result.reason == UndoReason::CannotTell) {
        line["reason"] = UndoReasonCode(result.reason);
        line["message"] = DescribeUndoReason(result);
    } else if (result.outcome != UndoOutcome::PlaceholderRemoved) {
        line["errno"] = result.error;
        line["message"] = DescribeUndoReason(result);
    }
    PrintLine(out, line);
}

void PrintUndoResult(std::FILE* out, const UndoResult& result, std::string_view folder) {
    // Undo renames from the name the run gave back to the name the entry had.
    const JournalEntry& entry = *result.entry;
    Json line = NamesOf(entry.newName, entry.oldName);
    AddPath(line, folder, entry.newName);
    line["outcome"] = UndoOutcomeCode(result.outcome);
    // No code means there is nothing special to tell about how the entry was recognised, and the
    // key is left out.
    if (const char* matched = UndoMatchCode(result.match); matched != nullptr) {
        line["matched"] = matched;
    }
    if (result.outcome == UndoOutcome::NotRestored) {
        line["reason"] = UndoReasonCode(result.reason);
        if (result.reason == UndoReason::SystemError) {
            line["errno"] = result.error;
        }
        line["message"] = DescribeUndoReason(result);
    }
    PrintLine(out, line);
}

class Printer final : public ReportPrinter {
public:
    void PrintRun(std::FILE* out, const RunReport& report,
                  const OutputStyle& style) const override {
        PrintEntries(out, {}, report, style);
        PrintSummary(out, report, style);
    }

    void PrintUndo(std::FILE* out, const UndoReport& report, const OutputStyle&) const override {
        ForEachUndoResult(report, [&](const UndoResult& result, std::string_view folder) {
            if (result.entry->record == JournalRecord::Placeholder) {
                PrintPlaceholderResult(out, result, folder);
            } else {
                PrintUndoResult(out, result, folder);
            }
        });
        PrintLine(out, Json{{"summary",
                             {{"restored", report.count(UndoOutcome::Restored)},
                              {"already_in_place", report.count(UndoOutcome::AlreadyInPlace)},
                              {"not_restored", report.count(UndoOutcome::NotRestored)},
                              {"volume_unknown", report.volumeUnknown}}}});
    }

    void PrintCount(std::FILE* out, std::size_t count) const override {
        PrintLine(out, Json{{"count", count}});
    }

    void PrintFolder(std::FILE* out, std::string_view folder, const RunReport& report,
                     const OutputStyle& style) const override {
        PrintEntries(out, folder, report, style);
        // The entries come first, then the folder's own problem, so what was met before the error
        // is still reported. The summary is left to PrintTreeSummary.
        if (report.directoryError() != 0) {
            PrintFolderProblem(out, folder, FolderProblem::Unreadable, report.directoryError());
        }
    }

    void PrintFolderProblem(std::FILE* out, std::string_view folder, FolderProblem problem,
                            int error) const override {
        Json line{{"folder", ToUtf8Lossy(folder)},
                  {"folder_hex", ToHex(folder)},
                  {"problem", FolderProblemCode(problem)}};
        // An error of 0 means that the system gave no cause, as for a folder left out by rule, and
        // the line then ends at "problem".
        if (error != 0) {
            line["errno"] = error;
            line["message"] = std::strerror(error);
        }
        PrintLine(out, line);
    }

    void PrintTreeSummary(std::FILE* out, const TreeReport& report,
                          const OutputStyle& style) const override {
        PrintSummary(out, report, style,
                     Json{{"folders", report.folders},
                          {"folders_not_entered", report.foldersSkipped},
                          {"folders_unreadable", report.foldersUnreadable},
                          {"stopped", report.stopped}});
    }

    void PrintTreeCount(std::FILE* out, const TreeCount& count) const override {
        PrintLine(out, Json{{"count", count.entries},
                            {"folders", count.folders},
                            {"folders_not_entered", count.foldersSkipped},
                            {"folders_unreadable", count.foldersUnreadable}});
    }
};

}  // namespace

// Built at the first call and kept until the program ends, so the reference stays valid for
// callers that hold on to it.
const ReportPrinter& JsonPrinter() {
    static const Printer printer;
    return printer;
}

}  // namespace kestrava::cli
