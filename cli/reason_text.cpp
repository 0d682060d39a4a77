#include "reason_text.h"

#include <cstring>

namespace kestrava::cli {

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
            return "an entry with the new name already exists";
        case Reason::WouldBeHidden:
            return "the new name would hide it (it starts with a dot)";
        case Reason::UnusableName:
            return "the new name would be empty, \".\" or \"..\"";
        case Reason::SystemError:
            return std::strerror(entry.error);
        case Reason::OwnJournal:
            return "it is this run's journal";
        case Reason::FolderRenamesMayBeRefused:
            return "this file system may refuse to rename any folder (fusefat does)";
    }
    return {};
}

namespace {

// "7", "disc 2 track 1", "A1".
std::string TrackText(const AlbumTrack& track) {
    if (track.side != 0) {
        return track.side + std::to_string(track.number);
    }
    const std::string number = std::to_string(track.number);
    return track.disc == 0 ? number : "disc " + std::to_string(track.disc) + " track " + number;
}

}  // namespace

std::string DescribeAlbumReason(const EntryReport& entry) {
    switch (entry.albumReason) {
        case AlbumReason::None:
            return {};
        case AlbumReason::TrackNumberOnly:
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

}  // namespace kestrava::cli
