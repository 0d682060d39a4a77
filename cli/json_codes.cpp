/*
 * Turns the enumerators of runs, undos and folder walks into the fixed words the JSON output
 * carries. The functions are independent lookups without shared state, and the words they return
 * are string literals, which a caller never frees. For a value with nothing to report, some answer
 * with an empty string and others with null, so a caller has to know which its function uses. A
 * word is unique only within its function: "system_error" is a reason both of a run and of an
 * undo.
 */
#include "json_codes.h"

namespace kestrava::cli {

// No switch has a default: a new value is a compiler warning until it has its code.

const char* OutcomeCode(Outcome outcome) {
    // Programs match on these words, so they are spelled out here: an enumerator can be renamed
    // without changing the output, but changing a word breaks its readers.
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
    // Reached only by a value that no case names, such as an integer cast to the enum. Without it,
    // control would run off the end of the function, which is undefined behaviour.
    return "";
}

const char* ReasonCode(Reason reason) {
    switch (reason) {
        case Reason::None:
            // Empty rather than null, so the result can go into a std::string without a check.
            return "";
        case Reason::TargetExists:
            return "target_exists";
        case Reason::WouldBeHidden:
            return "would_be_hidden";
        case Reason::UnusableName:
            return "unusable_name";
        case Reason::SystemError:
            return "system_error";
        case Reason::GoneMeanwhile:
            return "gone_meanwhile";
        case Reason::OwnJournal:
            return "own_journal";
        case Reason::FolderRenamesMayBeRefused:
            return "folder_renames_may_be_refused";
    }
    return "";
}

const char* AlbumReasonCode(AlbumReason reason) {
    switch (reason) {
        case AlbumReason::None:
            // Null must be tested for before the result becomes a std::string, which may not be
            // built from a null pointer.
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

// Six of these words are also AlbumReasonCode's, such as "alone_in_folder"; a change to one
// belongs in both. No case gives null here: an entry whose number was padded or already wide
// enough has a word too.
const char* PadReasonCode(PadReason reason) {
    switch (reason) {
        case PadReason::Padded:
            return "padded";
        case PadReason::AtWidth:
            return "at_width";
        case PadReason::NoTrackNumber:
            return "no_track_number";
        case PadReason::NotFolderNumbering:
            return "not_folder_numbering";
        case PadReason::AloneInFolder:
            return "alone_in_folder";
        case PadReason::KeptByTitle:
            return "kept_by_title";
        case PadReason::KeptByArtist:
            return "kept_by_artist";
        case PadReason::WouldChangeAgain:
            return "would_change_again";
    }
    return "";
}

const char* KeptByCode(KeptBy keptBy) {
    switch (keptBy) {
        case KeptBy::None:
            return nullptr;
        case KeptBy::Title:
            return "title";
        case KeptBy::Artist:
            return "artist";
    }
    return nullptr;
}

// Names a single kind, so a name changed in several ways takes one call for each.
const char* PortableChangeCode(PortableChange kind) {
    switch (kind) {
        case PortableChange::ReplacedCharacters:
            return "replaced_characters";
        case PortableChange::RemovedControls:
            return "removed_controls";
        case PortableChange::Composed:
            return "composed";
        case PortableChange::TrailingDotsOrSpaces:
            return "trailing_dots_or_spaces";
        case PortableChange::ReservedName:
            return "reserved_name";
        case PortableChange::Prefixed:
            return "prefixed";
        case PortableChange::Shortened:
            return "shortened";
        case PortableChange::LookAlikes:
            return "look_alikes";
    }
    return "";
}

// Placeholders have outcomes of their own, so a program that counts "restored" and "not_restored"
// does not count them in.
const char* UndoOutcomeCode(UndoOutcome outcome) {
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

// Shares only "system_error" with ReasonCode; a name in the way is "target_exists" there, but
// "old_name_taken" or "new_name_taken" here.
const char* UndoReasonCode(UndoReason reason) {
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

const char* UndoMatchCode(UndoMatch match) {
    switch (match) {
        case UndoMatch::None:
        // Both give null, so null alone does not tell a match by device and inode from no match at
        // all.
        case UndoMatch::SameDeviceAndInode:
            return nullptr;
        case UndoMatch::SameSizeAndTime:
            // The word is not always the enumerator's name in lower case: "same" is dropped here.
            return "size_and_time";
        case UndoMatch::ReservedName:
            return "reserved_name";
        case UndoMatch::SecondName:
            return "second_name";
        case UndoMatch::OldNameOnly:
            return "old_name_only";
    }
    return nullptr;
}

// Each case is a real problem, with none for "no problem", so the empty string at the end stands
// only for an unlisted value, not for a folder that was read.
const char* FolderProblemCode(FolderProblem problem) {
    switch (problem) {
        case FolderProblem::OtherFileSystem:
            return "other_file_system";
        case FolderProblem::AlreadyMet:
            return "already_met";
        case FolderProblem::Unreadable:
            return "unreadable";
        case FolderProblem::HiddenFolder:
            return "hidden_folder";
        case FolderProblem::SymbolicLink:
            return "symbolic_link";
        case FolderProblem::ContainsItself:
            return "contains_itself";
    }
    return "";
}

}  // namespace kestrava::cli
