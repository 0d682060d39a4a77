/*
 * Prints the results of rename, count and undo runs, either as JSON with one object per line or as
 * text for people, as the OutputStyle asks. The run and folder printers first find which entry
 * takes each contested name, then hand every entry with its holder to the JSON or the text
 * printer. A report on a single folder ends with its own summary, while folder reports of a tree
 * run leave the totals to PrintTreeSummary. JSON has a line for every entry; text drops those that
 * need no attention, more of them when quiet.
 */
#include "report_output.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "name_escaping.h"
#include "name_holders.h"
#include "reason_text.h"

namespace kestrava::cli {
namespace {

using Json = nlohmann::ordered_json;

// The escaping of non-ASCII characters keeps the JSON plain ASCII, safe on any terminal.
void PrintJsonLine(std::FILE* out, const Json& line) {
    // An indent of -1 keeps the whole object on one line, which lets a reader take the output line
    // by line. By default dump throws on a string that is not valid UTF-8, so raw file names must
    // go through ToUtf8Lossy before they are put into a Json value.
    const std::string text = line.dump(-1, ' ', true);
    std::fwrite(text.data(), 1, text.size(), out);
    std::fputc('\n', out);
}

void PrintTextLine(std::FILE* out, const std::string& line) {
    // Written by length, so the output does not depend on a terminating null.
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputc('\n', out);
}

Json NamesOf(std::string_view name, std::string_view newName) {
    // A file name is a string of bytes that need not be UTF-8, while a JSON string must be. The
    // readable form may therefore lose something, and the hex form next to it lets a program get
    // at the exact bytes. The ordered Json type keeps the keys in the order written here.
    return Json{{"name", ToUtf8Lossy(name)},
                {"name_hex", ToHex(name)},
                {"new_name", ToUtf8Lossy(newName)},
                {"new_name_hex", ToHex(newName)}};
}

// "folder/name", or the name alone in the chosen folder.
std::string PathIn(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty()) {
        path += '/';
    }
    path += name;
    return path;
}

// Names in a folder below the chosen one carry its path too.
void AddPath(Json& line, std::string_view folder, std::string_view name) {
    // An empty folder means the chosen one, where the name alone is already the path. Its entries
    // carry no path keys at all, so a reader of the JSON must take their absence to mean the top
    // folder.
    if (!folder.empty()) {
        const std::string path = PathIn(folder, name);
        line["path"] = ToUtf8Lossy(path);
        line["path_hex"] = ToHex(path);
    }
}

// These words are values that programs reading the JSON compare against, so they have to stay as
// they are even when the English messages are reworded.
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
        case Outcome::MayBeRefused:
            return "may_be_refused";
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
        case Reason::OwnJournal:
            return "own_journal";
        case Reason::FolderRenamesMayBeRefused:
            return "folder_renames_may_be_refused";
    }
    return "";
}

// The JSON "album_reason"; null where the album mode agrees with the default rule.
const char* AlbumReasonCode(AlbumReason reason) {
    switch (reason) {
        case AlbumReason::None:
            return nullptr;
        case AlbumReason::TrackNumberOnly:
            return "track_number_only";
        case AlbumReason::NoTrackNumber:
            return "no_track_number";
        case AlbumReason::NotFolderNumbering:
            return "not_folder_numbering";
        case AlbumReason::AloneInFolder:
            return "alone_in_folder";
        case AlbumReason::KeptByTitle:
            return "kept_by_title";
        case AlbumReason::KeptByArtist:
            return "kept_by_artist";
        case AlbumReason::ConfirmedByTrackTag:
            return "confirmed_by_track_tag";
        case AlbumReason::WouldChangeAgain:
            return "would_change_again";
    }
    return nullptr;
}

const char* UndoOutcomeText(UndoOutcome outcome) {
    switch (outcome) {
        case UndoOutcome::Restored:
            return "restored";
        case UndoOutcome::AlreadyInPlace:
            return "already_in_place";
        case UndoOutcome::NotRestored:
            return "not_restored";
        case UndoOutcome::PlaceholderRemoved:
            return "placeholder_removed";
        case UndoOutcome::PlaceholderNotRemoved:
            return "placeholder_not_removed";
    }
    return "";
}

const char* KeptByText(KeptBy keptBy) {
    switch (keptBy) {
        // Null rather than an empty string, so that the caller can write a JSON null for an entry
        // that no tag kept.
        case KeptBy::None:
            return nullptr;
        case KeptBy::Title:
            return "title";
        case KeptBy::Artist:
            return "artist";
    }
    return nullptr;
}

const char* UndoReasonText(UndoReason reason) {
    switch (reason) {
        case UndoReason::None:
            return "";
        case UndoReason::OldNameTaken:
            return "old_name_taken";
        case UndoReason::NewNameTaken:
            return "new_name_taken";
        case UndoReason::CannotTell:
            return "cannot_tell";
        case UndoReason::NoLongerThere:
            return "no_longer_there";
        case UndoReason::SystemError:
            return "system_error";
        case UndoReason::AnotherVolume:
            return "another_volume";
        case UndoReason::PerhapsBothNames:
            return "perhaps_both_names";
    }
    return "";
}

std::string DescribeUndoReason(const UndoResult& result) {
    switch (result.reason) {
        case UndoReason::None:
            return {};
        case UndoReason::OldNameTaken:
            return "another entry bears the old name";
        case UndoReason::NewNameTaken:
            return "another file bears the new name now";
        case UndoReason::CannotTell:
            return "cannot tell whether this is the same file (its device or inode number "
                   "changed, and so did its size or modification time)";
        case UndoReason::NoLongerThere:
            return "it is no longer under either name";
        case UndoReason::SystemError:
            return std::strerror(result.error);
        case UndoReason::AnotherVolume:
            return "the folder is on another volume than the one the run renamed in";
        case UndoReason::PerhapsBothNames:
            return "it may bear both names: the run was cut short while giving it the new name "
                   "as a second one, and this file system cannot tell two names of one file "
                   "from two files; the new name was left";
    }
    return {};
}

// How the entry was known again, where not by its device and inode: for text, words after the
// names; for JSON, the "matched" value.
const char* MatchText(UndoMatch match, bool json) {
    switch (match) {
        case UndoMatch::None:
        // Being known by device and inode is the ordinary case and gets no remark, in text or in
        // JSON.
        case UndoMatch::SameDeviceAndInode:
            return nullptr;
        case UndoMatch::SameSizeAndTime:
            // The text forms begin with a space because they are put straight after the quoted
            // names; the JSON forms are bare codes.
            return json ? "size_and_time"
                        : " (known by its size and modification time: its device or inode number "
                          "changed, or the volume cannot be told apart)";
        case UndoMatch::ReservedName:
            return json ? "reserved_name"
                        : " (known by its names: the run had reserved the new name and the old "
                          "one was free)";
        case UndoMatch::SecondName:
            return json ? "second_name" : " (it bore both names: the new one was removed)";
        case UndoMatch::OldNameOnly:
            // Only JSON tells this case apart; in text the null means that no words are added.
            return json ? "old_name_only" : nullptr;
    }
    return nullptr;
}

void PrintPlaceholderResult(std::FILE* out, const UndoResult& result, const OutputStyle& style,
                            std::string_view folder) {
    // For a placeholder record, the name of the empty entry is in newName; oldName is not used
    // here.
    const std::string name = PathIn(folder, result.entry->newName);
    const bool removed = result.outcome == UndoOutcome::PlaceholderRemoved;
    // An unknown placeholder was not removed either, but there is no system error to show for it.
    // That is why both forms below test for unknown before they test for a failed removal, which
    // prints result.error.
    const bool unknown = result.reason == UndoReason::CannotTell;
    const char* whyLeft =
        "the run was cut short right after announcing a placeholder here, so whether this "
        "empty entry is the run's or was there before cannot be told; it was left";
    if (style.json) {
        Json line{{"placeholder", ToUtf8Lossy(name)},
                  {"placeholder_hex", ToHex(name)},
                  {"outcome", UndoOutcomeText(result.outcome)}};
        if (unknown) {
            line["reason"] = UndoReasonText(result.reason);
            line["message"] = whyLeft;
        } else if (!removed) {
            line["errno"] = result.error;
            line["message"] = std::strerror(result.error);
        }
        PrintJsonLine(out, line);
    } else if (unknown) {
        PrintTextLine(out, QuotedForTerminal(name) + ": " + whyLeft);
    } else if (!removed) {
        PrintTextLine(out, QuotedForTerminal(name) +
                               ": the empty placeholder the run had left could not be removed: " +
                               std::strerror(result.error));
    } else if (!style.quiet) {
        // Of the three text lines this is the only one that quiet drops, as it reports success; a
        // placeholder that was left is always shown.
        PrintTextLine(out,
                      QuotedForTerminal(name) + ": removed the empty placeholder the run had left");
    }
}

void PrintUndoResult(std::FILE* out, const UndoResult& result, const OutputStyle& style,
                     std::string_view folder) {
    // Undo renames from the name the run gave back to the name the entry had.
    const JournalEntry& entry = *result.entry;
    // Fetched once in the form the output needs: a code for JSON, or words to append for text.
    // Null means there is nothing to add.
    const char* matched = MatchText(result.match, style.json);
    if (style.json) {
        Json line = NamesOf(entry.newName, entry.oldName);
        AddPath(line, folder, entry.newName);
        line["outcome"] = UndoOutcomeText(result.outcome);
        if (matched != nullptr) {
            line["matched"] = matched;
        }
        // Only an entry that was not put back gets a reason and a message, and errno is added only
        // when the system reported the failure. Other outcomes speak for themselves.
        if (result.outcome == UndoOutcome::NotRestored) {
            line["reason"] = UndoReasonText(result.reason);
            if (result.reason == UndoReason::SystemError) {
                line["errno"] = result.error;
            }
            line["message"] = DescribeUndoReason(result);
        }
        PrintJsonLine(out, line);
    } else if (result.outcome == UndoOutcome::Restored && !style.quiet) {
        // Only the first name carries the folder's path, since the entry gets its old name back in
        // the same folder. An entry already in place has no text line, quiet or not, and shows up
        // only in the summary count.
        PrintTextLine(out, QuotedForTerminal(PathIn(folder, entry.newName)) + " -> " +
                               QuotedForTerminal(entry.oldName) + (matched ? matched : ""));
    } else if (result.outcome == UndoOutcome::NotRestored) {
        PrintTextLine(out, QuotedForTerminal(PathIn(folder, entry.newName)) + ": not put back to " +
                               QuotedForTerminal(entry.oldName) + ": " +
                               DescribeUndoReason(result));
    }
}

Json TrackJson(const std::optional<AlbumTrack>& track) {
    // Becomes a JSON null, so the "track" key is there in album mode even for an entry without a
    // track.
    if (!track) {
        return nullptr;
    }
    Json json{{"disc", track->disc}, {"number", track->number}};
    if (track->side != 0) {
        // The side is a single char, which the JSON library would store as a number: 'A' would
        // come out as 65. Wrapping it in a one-character string gives "A". A zero side leaves the
        // key out, whereas a zero disc is written as it is.
        json["side"] = std::string(1, track->side);
    }
    return json;
}

// Why an entry failed; for a name another entry of the run takes first, that entry (`holder`,
// shown as `shownHolder`).
std::string FailureText(const EntryReport& entry, std::string_view holder,
                        const std::string& shownHolder, const OutputStyle& style) {
    // An empty holder means that no other entry of the run is in the way, and the entry's own
    // reason explains the failure. With a holder, the text form names it and a dry run says "would
    // take" instead of "took".
    if (holder.empty()) {
        return DescribeReason(entry);
    }
    if (style.json) {
        return "another entry of the run takes that name first";  // "taken_by" names it
    }
    return shownHolder + (style.dryRun ? " would take that name first" : " took that name first");
}

void PrintRunEntryJson(std::FILE* out, const EntryReport& entry, std::string_view holder,
                       const OutputStyle& style, std::string_view folder = {}) {
    Json line = NamesOf(entry.name, entry.newName);
    AddPath(line, folder, entry.name);
    line["outcome"] = OutcomeText(entry.outcome);
    line["loses_more_than_track_number"] = entry.LosesMoreThanTrackNumber();
    // The tag and album keys appear only in runs that used those features, so their absence says
    // that the feature was off, while a null says that it was on and found nothing.
    if (style.usedTags) {
        const char* keptBy = KeptByText(entry.keptBy);
        // Both branches must be Json for the conditional to compile, and a null pointer must not
        // be turned into a JSON string, as that would read from it.
        line["kept_by"] = keptBy == nullptr ? Json(nullptr) : Json(keptBy);
    }
    if (style.album) {
        line["track"] = TrackJson(entry.track);
        if (const char* code = AlbumReasonCode(entry.albumReason); code != nullptr) {
            line["album_reason"] = code;
            line["album_message"] = DescribeAlbumReason(entry);
        }
    }
    // This run's own journal is left out rather than refused, yet it gets a reason code too. Any
    // other entry that was left out has only its outcome and message.
    if (entry.outcome == Outcome::NotRenamed || entry.outcome == Outcome::MayBeRefused ||
        entry.reason == Reason::OwnJournal) {
        line["reason"] = ReasonText(entry.reason);
        if (entry.reason == Reason::SystemError) {
            line["errno"] = entry.error;
        }
    }
    if (!holder.empty()) {
        line["taken_by"] = ToUtf8Lossy(holder);
        line["taken_by_hex"] = ToHex(holder);
    }
    // No quoted holder is passed, because in JSON the message does not name it; the "taken_by"
    // keys above do. An empty message, as for a renamed entry, leaves the key out.
    if (const std::string message = FailureText(entry, holder, {}, style); !message.empty()) {
        line["message"] = message;
    }
    PrintJsonLine(out, line);
}

// Whether people's output has a line for the entry.
bool ShownToPeople(const EntryReport& entry, const OutputStyle& style) {
    // PrintFolderReport uses this to decide whether a folder needs its heading, so the answers
    // must match the conditions in PrintRunEntryText. If they drift apart, a heading appears with
    // nothing under it, or a line that should be printed is lost.
    switch (entry.outcome) {
        case Outcome::Renamed:
        case Outcome::LeftOut:
            return !style.quiet;
        case Outcome::NotRenamed:
        case Outcome::NotReached:
        case Outcome::MayBeRefused:
            return true;
        case Outcome::AlreadyClean:
            // In album mode, a name kept otherwise than the default rule would keep it.
            return style.album && entry.albumReason != AlbumReason::None && !style.quiet;
    }
    return false;
}

void PrintRunEntryText(std::FILE* out, const EntryReport& entry, std::string_view holder,
                       const OutputStyle& style) {
    // In album mode, why a name is cleaned or kept otherwise than the default rule would.
    const std::string album = style.album ? DescribeAlbumReason(entry) : std::string();
    // Each branch pairs an outcome with its quiet rule, and an entry that matches none prints
    // nothing. Quiet drops renamed, left out and kept names; entries that were refused, may be
    // refused or were not reached are still shown.
    if (entry.outcome == Outcome::Renamed && !style.quiet) {
        PrintTextLine(out, QuotedForTerminal(entry.name) + " -> " +
                               QuotedForTerminal(entry.newName) +
                               (album.empty() ? "" : " (" + album + ")"));
    } else if (entry.outcome == Outcome::AlreadyClean && !album.empty() && !style.quiet) {
        PrintTextLine(out, QuotedForTerminal(entry.name) + ": kept: " + album);
    } else if (entry.outcome == Outcome::MayBeRefused) {
        PrintTextLine(out, QuotedForTerminal(entry.name) + " -> " +
                               QuotedForTerminal(entry.newName) +
                               ": may be refused: " + DescribeReason(entry));
    } else if (entry.outcome == Outcome::NotRenamed) {
        PrintTextLine(out, QuotedForTerminal(entry.name) +
                               (style.dryRun ? ": would not be renamed to " : ": not renamed to ") +
                               QuotedForTerminal(entry.newName) + ": " +
                               FailureText(entry, holder, QuotedForTerminal(holder), style));
    } else if ((entry.outcome == Outcome::LeftOut && !style.quiet) ||
               entry.outcome == Outcome::NotReached) {
        PrintTextLine(out, QuotedForTerminal(entry.name) + ": " + DescribeReason(entry));
    }
}

// The outcomes only some runs have (a stopped run has entries not reached), after the
// summary's usual three: empty for other runs.
template <typename Report>
std::string UncommonTotals(const Report& report) {
    std::string text;
    // Each part starts with a comma because it is appended to the usual totals, and zero counts
    // are skipped: 2 left out and 5 not reached give ", 2 left out, 5 not reached".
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
                  const Json& more = Json::object(), const std::string& moreText = {}) {
    if (style.json) {
        // The three usual totals are written even when zero, while the less common ones below
        // appear only when they are not, so a reader should take a missing key as 0.
        Json summary{{"renamed", report.renamed()},
                     {"already_clean", report.alreadyClean()},
                     {"not_renamed", report.notRenamed()}};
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
        // Merged last, so the folder keys of a tree run follow the common ones. For a single
        // folder this is an empty object and changes nothing.
        summary.update(more);
        PrintJsonLine(out, Json{{"summary", summary}});
    } else if (style.dryRun) {
        std::fprintf(out,
                     "dry run, nothing changed: %zu would be renamed, %zu already clean, %zu would "
                     "not be renamed%s%s\n",
                     report.renamed(), report.alreadyClean(), report.notRenamed(),
                     UncommonTotals(report).c_str(), moreText.c_str());
    } else {
        // The extra texts bring their own separators, so nothing stands between them here: a tree
        // run may print "12 renamed, 3 already clean, 1 not renamed, 2 left out in 4 folders".
        std::fprintf(out, "%zu renamed, %zu already clean, %zu not renamed%s%s\n", report.renamed(),
                     report.alreadyClean(), report.notRenamed(), UncommonTotals(report).c_str(),
                     moreText.c_str());
    }
}

const char* FolderProblemText(FolderProblem problem, bool json) {
    // One switch holds both forms, so a new problem gets its JSON code and its English words in
    // the same place.
    switch (problem) {
        case FolderProblem::OtherFileSystem:
            return json ? "other_file_system" : "not entered: another file system is mounted there";
        case FolderProblem::AlreadyMet:
            return json ? "already_met"
                        : "not entered: the same folder was met before (a bind mount)";
        case FolderProblem::Unreadable:
            return json ? "unreadable" : "cannot read folder";
        case FolderProblem::HiddenFolder:
            return json ? "hidden_folder" : "not entered: a hidden folder";
        case FolderProblem::SymbolicLink:
            return json ? "symbolic_link" : "not entered: a symbolic link to a folder";
    }
    return "";
}

// ", 3 folders, 1 not entered, 1 unreadable": what a tree run's summary adds.
std::string FolderTotals(std::size_t folders, std::size_t skipped, std::size_t unreadable) {
    // Begins with a space and "in" so that it can follow any total: 3 folders with 1 skipped and 1
    // unreadable give " in 3 folders, 1 not entered, 1 unreadable". The last two parts are dropped
    // when zero.
    std::string text = " in " + std::to_string(folders) + (folders == 1 ? " folder" : " folders");
    if (skipped != 0) {
        text += ", " + std::to_string(skipped) + " not entered";
    }
    if (unreadable != 0) {
        text += ", " + std::to_string(unreadable) + " unreadable";
    }
    return text;
}

}  // namespace

void PrintRunReport(std::FILE* out, const RunReport& report, const OutputStyle& style) {
    // Worked out once for the whole report, as a holder is another entry of the same run. The
    // result runs parallel to the report: holders[i] belongs to report[i] and is empty where no
    // other entry takes the name.
    const std::vector<std::string_view> holders = FindNameHolders(report);
    for (std::size_t i = 0; i < report.size(); ++i) {
        if (style.json) {
            PrintRunEntryJson(out, report[i], holders[i], style);
        } else {
            PrintRunEntryText(out, report[i], holders[i], style);
        }
    }
    PrintSummary(out, report, style);
}

void PrintFolderReport(std::FILE* out, std::string_view folder, const RunReport& report,
                       const OutputStyle& style) {
    const std::vector<std::string_view> holders = FindNameHolders(report);
    bool named = false;
    for (std::size_t i = 0; i < report.size(); ++i) {
        const EntryReport entry = report[i];
        if (style.json) {
            PrintRunEntryJson(out, entry, holders[i], style, folder);
        } else if (ShownToPeople(entry, style)) {
            // The heading waits for the first entry that will be shown, so a folder with nothing
            // to tell leaves no trace in the text. JSON needs no heading, since each entry carries
            // its path.
            if (!named) {
                PrintTextLine(out, QuotedForTerminal(folder.empty() ? "." : folder) + ":");
                named = true;
            }
            PrintRunEntryText(out, entry, holders[i], style);
        }
    }
    // A folder that could not be read is reported after the entries the report does hold, if any,
    // and is shown even when quiet.
    if (report.directoryError() != 0) {
        PrintFolderProblem(out, folder, FolderProblem::Unreadable, report.directoryError(), style);
    }
}

void PrintFolderProblem(std::FILE* out, std::string_view folder, FolderProblem problem, int error,
                        const OutputStyle& style) {
    if (style.json) {
        Json line{{"folder", ToUtf8Lossy(folder)},
                  {"folder_hex", ToHex(folder)},
                  {"problem", FolderProblemText(problem, true)}};
        // An error of 0 means that the problem did not come from a system call, such as a folder
        // skipped because it is hidden; the line then has neither errno nor a system message.
        if (error != 0) {
            line["errno"] = error;
            line["message"] = std::strerror(error);
        }
        PrintJsonLine(out, line);
    } else {
        PrintTextLine(out, QuotedForTerminal(folder) + ": " + FolderProblemText(problem, false) +
                               (error != 0 ? std::string(": ") + std::strerror(error) : ""));
    }
}

void PrintTreeSummary(std::FILE* out, const TreeReport& report, const OutputStyle& style) {
    // Both forms of the folder totals are built and PrintSummary uses the one that fits the style.
    // The "stopped" flag is passed on only in the JSON form; in text, a count of entries not
    // reached is what shows that a run ended early.
    PrintSummary(out, report, style,
                 Json{{"folders", report.folders},
                      {"folders_not_entered", report.foldersSkipped},
                      {"folders_unreadable", report.foldersUnreadable},
                      {"stopped", report.stopped}},
                 FolderTotals(report.folders, report.foldersSkipped, report.foldersUnreadable));
}

void PrintTreeCount(std::FILE* out, const TreeCount& count, const OutputStyle& style) {
    if (style.json) {
        PrintJsonLine(out, Json{{"count", count.entries},
                                {"folders", count.folders},
                                {"folders_not_entered", count.foldersSkipped},
                                {"folders_unreadable", count.foldersUnreadable}});
    } else {
        // The noun follows the count, and the folder words bring their own leading space: "1 entry
        // in 1 folder", or "12 entries in 3 folders, 1 unreadable".
        std::fprintf(
            out, "%zu %s%s\n", count.entries, count.entries == 1 ? "entry" : "entries",
            FolderTotals(count.folders, count.foldersSkipped, count.foldersUnreadable).c_str());
    }
}

void PrintUndoReport(std::FILE* out, const UndoReport& report, const OutputStyle& style) {
    // Folder 0 with an empty path is the starting state, so results from the chosen folder need no
    // lookup and print bare names.
    std::size_t folder = 0;
    std::string path;  // of `folder`
    for (const UndoResult& result : report.results) {
        // The path is looked up only when the folder differs from the previous result's, so
        // neighbouring results of one folder share it. Without a journal there is nothing to look
        // up, and the path stays empty.
        if (result.entry->folder != folder && report.journal != nullptr) {
            folder = result.entry->folder;
            path = report.journal->PathOf(folder);
        }
        if (result.entry->record == JournalRecord::Placeholder) {
            PrintPlaceholderResult(out, result, style, path);
        } else {
            PrintUndoResult(out, result, style, path);
        }
    }
    // Placeholders have their own outcomes and are not part of these totals; they show up only in
    // the lines printed above.
    const std::size_t restored = report.count(UndoOutcome::Restored);
    const std::size_t inPlace = report.count(UndoOutcome::AlreadyInPlace);
    const std::size_t notRestored = report.count(UndoOutcome::NotRestored);
    if (style.json) {
        PrintJsonLine(out, Json{{"summary",
                                 {{"restored", restored},
                                  {"already_in_place", inPlace},
                                  {"not_restored", notRestored},
                                  {"volume_unknown", report.volumeUnknown}}}});
    } else {
        // The remark explains how files were recognised, so it is dropped when there were no
        // results or when quiet. JSON instead carries the flag in each summary, true or false.
        if (report.volumeUnknown && !report.results.empty() && !style.quiet) {
            PrintTextLine(out,
                          "this file system gives its volume no identity: another volume "
                          "cannot be told apart from it, so files were known only by their "
                          "size and modification time");
        }
        std::fprintf(out, "%zu restored, %zu already in place, %zu not restored\n", restored,
                     inPlace, notRestored);
    }
}

void PrintCount(std::FILE* out, std::size_t count, const OutputStyle& style) {
    if (style.json) {
        PrintJsonLine(out, Json{{"count", count}});
    } else {
        // A bare number with no noun, unlike the count of a tree run, so that a script can read it
        // directly.
        std::fprintf(out, "%zu\n", count);
    }
}

}  // namespace kestrava::cli
