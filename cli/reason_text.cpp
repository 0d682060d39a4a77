/*
 * Turns the outcome and reason codes of rename and undo runs into English phrases. The describing
 * functions take one result, pick a phrase by its reason and return it for the caller to put into
 * a line or a message; an empty string means there is nothing to say. The album, pad and portable
 * texts are separate from the main reason, so one entry can have several of them. Album and pad
 * texts write track numbers through the same helper, so that both look alike.
 */
#include "reason_text.h"

#include <cstring>

namespace kestrava::cli {

// The outcome is looked at before the reason: an entry left out or not reached gets a fixed text,
// and only for the other outcomes does the reason choose the words.
std::string DescribeReason(const EntryReport& entry) {
    if (entry.outcome == Outcome::LeftOut) {
        return entry.reason == Reason::OwnJournal ? "left alone: it is this run's journal"
                                                  : "left out";
    }
    if (entry.outcome == Outcome::NotReached) {
        return "not reached";
    }
    switch (entry.reason) {
        case Reason::None:
            return {};
        case Reason::TargetExists:
            // Names are compared as FAT compares them: the entry may differ in case, say.
            return entry.portable ? "an entry with the new name, or with one FAT and exFAT take "
                                    "for it, already exists"
                                  : "an entry with the new name already exists";
        case Reason::WouldBeHidden:
            return "the new name would hide it (it starts with a dot)";
        case Reason::UnusableName:
            return "the new name would be empty, \".\" or \"..\"";
        case Reason::SystemError:
            // entry.error is read as an errno value, and only under this reason.
            return std::strerror(entry.error);
        case Reason::GoneMeanwhile:
            return "another program moved or removed it meanwhile";
        case Reason::OwnJournal:
            return "it is this run's journal";
        case Reason::FolderRenamesMayBeRefused:
            return "this file system may refuse to rename any folder (fusefat does)";
    }
    // Reached only by a value that no case handles. The switch has no default label, so a compiler
    // can warn when a new enumerator is not given a text here.
    return {};
}

namespace {

// "7", "disc 2 track 1", "A1".
std::string TrackText(const AlbumTrack& track) {
    // A side letter wins over a disc number: side 'A' with number 1 gives "A1" whatever the disc.
    // Zero stands for "none" in both fields, so side 0 and disc 0 with number 7 give a plain "7".
    if (track.side != 0) {
        return track.side + std::to_string(track.number);
    }
    const std::string number = std::to_string(track.number);
    return track.disc == 0 ? number : "disc " + std::to_string(track.disc) + " track " + number;
}

const char* PortableChangeText(PortableChange kind) {
    switch (kind) {
        case PortableChange::ReplacedCharacters:
            return "replaced characters FAT and Windows refuse";
        case PortableChange::RemovedControls:
            return "removed control characters";
        case PortableChange::Composed:
            return "composed (NFC)";
        case PortableChange::TrailingDotsOrSpaces:
            return "removed trailing dots or spaces";
        case PortableChange::ReservedName:
            return "added _ after a reserved device name";
        case PortableChange::Prefixed:
            return "named _ as nothing else was left";
        case PortableChange::Shortened:
            return "shortened to fit 255 characters";
        case PortableChange::LookAlikes:
            return "wrote refused characters as full-width look-alikes, as nothing else was left";
    }
    return "";
}

}  // namespace

std::string DescribeAlbumReason(const EntryReport& entry) {
    switch (entry.albumReason) {
        case AlbumReason::None:
            return {};
        case AlbumReason::TrackNumberOnly:
            // The track is optional and must be tested before it is dereferenced; without one the
            // phrase simply ends earlier.
            return entry.track ? "only the track number, " + TrackText(*entry.track)
                               : "only the track number";
        case AlbumReason::NoTrackNumber:
            return "no track number";
        case AlbumReason::NotFolderNumbering:
            return "does not fit the folder's numbering";
        case AlbumReason::AloneInFolder:
            return "alone in its folder, no numbering to learn";
        case AlbumReason::KeptByTitle:
            return "kept by the title tag";
        case AlbumReason::KeptByArtist:
            return "kept by the artist tag";
        case AlbumReason::ConfirmedByTrackTag:
            return "the track number tag confirms it";
        case AlbumReason::WouldChangeAgain:
            return "a second run would change it again";
    }
    return {};
}

std::string DescribePadReason(const EntryReport& entry) {
    if (!entry.pad) {
        return {};
    }
    // Built ahead of the switch, but used only by Padded and AtWidth, the two reasons where a
    // number was taken for the track number. If the track is empty, so is the suffix, and the
    // phrase stands alone.
    const std::string track = entry.pad->track ? ", " + TrackText(*entry.pad->track) : "";
    switch (entry.pad->reason) {
        case PadReason::Padded:
            return "written at the folder's width" + track;
        case PadReason::AtWidth:
            return "already at the folder's width" + track;
        case PadReason::NoTrackNumber:
            return "no track number";
        case PadReason::NotFolderNumbering:
            return "does not fit the folder's numbering";
        case PadReason::AloneInFolder:
            return "alone in its folder, no numbering to learn";
        case PadReason::KeptByTitle:
            return "kept by the title tag";
        case PadReason::KeptByArtist:
            return "kept by the artist tag";
        case PadReason::WouldChangeAgain:
            return "a second run would change it again";
    }
    return {};
}

bool KeptNumberOfItsOwn(const PadEntry& pad) {
    switch (pad.reason) {
        case PadReason::NotFolderNumbering:
        case PadReason::AloneInFolder:
        case PadReason::KeptByTitle:
        case PadReason::KeptByArtist:
        case PadReason::WouldChangeAgain:
            return true;
        // No number is left unexplained here: in the first two cases it was taken for the track
        // number, and in the third there was none. They are listed instead of a default so that a
        // new reason has to be placed in one group or the other.
        case PadReason::Padded:
        case PadReason::AtWidth:
        case PadReason::NoTrackNumber:
            break;
    }
    return false;
}

std::string DescribePortableNote(const EntryReport& entry) {
    if (!entry.portable) {
        return {};
    }
    std::string text;
    // The words follow the order of kPortableChangeKinds. An empty text marks the first change
    // found, which gets the "portable: " prefix; later ones are joined with commas, so two changes
    // read "portable: composed (NFC), removed trailing dots or spaces".
    for (const PortableChange kind : kPortableChangeKinds) {
        if (entry.portable->changes.Has(kind)) {
            text += text.empty() ? "portable: " : ", ";
            text += PortableChangeText(kind);
        }
    }
    // This note does not depend on the changes above: it follows them after "; ", or stands alone
    // without the "portable: " prefix. Its wording depends on whether the name changes, since only
    // a changed name can be said to have kept its other bytes.
    if (!entry.portable->validUtf8) {
        text += text.empty() ? "" : "; ";
        text += entry.name != entry.newName
                    ? "not UTF-8: its other bytes were kept, and FAT, exFAT or Windows may "
                      "still refuse it"
                    : "not UTF-8: FAT, exFAT or Windows may refuse it";
    }
    return text;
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
            // One reason covers two questions: whose an empty placeholder is, and whether a
            // renamed file is still the same one. The journal record tells them apart, so
            // result.entry must point to an entry here.
            if (result.entry->record == JournalRecord::Placeholder) {
                return "the run was cut short right after announcing a placeholder here, so "
                       "whether this empty entry is the run's or was there before cannot be told; "
                       "it was left";
            }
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

}  // namespace kestrava::cli
