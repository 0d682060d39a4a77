/*
 * Turns the command line into an Options value, or into an exit status when the program should end
 * there. The parser is bound straight to the fields of the caller's Options, so parsing fills them
 * in place. The options are declared first, then the pairs that exclude each other, since those
 * need the pointers that the declarations return. After parsing come the checks on empty values
 * and the choice of masks, from --mask or from the type word. The masks end up owned by Options,
 * and MaskViews lends them out as views to the code that runs or counts.
 */
#include "options.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <map>

#include "name_escaping.h"
#include "platform/file_types.h"

namespace kestrava::cli {
namespace {

// The window's type list, under names that are easy to type.
const std::map<std::string, FileType>& TypeWords() {
    // The same map checks the word given to --type and later looks it up, so a word that was
    // accepted is one that is found. A new type needs an entry here and a mention in the option's
    // help text.
    static const std::map<std::string, FileType> types{{"mp3", FileType::Mp3},
                                                       {"ogg", FileType::Ogg},
                                                       {"wav", FileType::Wav},
                                                       {"audio", FileType::AllAudio},
                                                       {"all", FileType::AllFiles}};
    return types;
}

// A raw string, so the backslashes and quotes in it reach the reader as written; a closing
// parenthesis followed at once by a double quote would end it early. The JSON keys and exit
// statuses are repeated here by hand: a key changed in json_printer.cpp has to be changed in this
// text too.
constexpr const char* kFooter = R"(
Exit status: 0 when every entry met was renamed or already clean (or, with --undo, put back or
already in place), 1 when any was not (with -r, also when a folder below could not be read), 2
for bad usage or a directory or journal that cannot be read. Ctrl-C (SIGINT), SIGTERM and SIGHUP
stop a run after the renames in flight, with its summary: exit 130, 143 or 129; the same signal
again ends it at once.

Output: one line per entry that changes ('old' -> 'new') or fails ('old': not renamed to 'new':
reason), then a summary. Control characters, bidirectional controls, characters that show as nothing
(soft hyphens, joiners, variation selectors...) and bytes that are not valid UTF-8 are shown escaped
(\xNN, \u{XXXX}; a backslash as \\).

JSON (--json): one object per line, every entry met, then {"summary": {...}}. The output is
plain ASCII. "name" and "new_name" are for display: bytes that are not valid UTF-8 appear as
U+FFFD. "name_hex" and "new_name_hex" hold the exact bytes of each name in hexadecimal and
always round-trip. An entry has "outcome" (renamed, already_clean, not_renamed; with --undo
restored, already_in_place, not_restored, and for an empty placeholder a killed run left,
placeholder_removed or placeholder_not_removed) and, when it failed, "reason" and "message". An
undone entry known otherwise than by its device and inode has "matched": "size_and_time",
"reserved_name" (the run had reserved the new name with a placeholder and the old name was free)
or "second_name" (a run cut short left it under both names; the new one was removed). With
--use-tags an entry also has "kept_by": "title" or "artist" when that tag kept digits at the
front, else null. An entry refused because another entry of the run takes its new name first has
"taken_by" and "taken_by_hex" naming that entry. Every entry of a run has
"loses_more_than_track_number": true when its new name takes away more than a leading track
number ('02 - 99 Luftballons.mp3' -> 'Luftballons.mp3'), else false. With --album an entry also
has "track": {"disc": D, "number": N} ("side": "A" for a vinyl side; disc 0 when the name gives
none) for the track number it lost, or null; and where its new name is not the default rule's,
"album_reason" (track_number_only, no_track_number, not_folder_numbering, alone_in_folder,
kept_by_title, kept_by_artist, confirmed_by_track_tag or would_change_again) and "album_message".
With --pad every entry also has "track" (as with --album, for the track number it keeps, or
null), "pad_reason" (padded, at_width, no_track_number, not_folder_numbering, alone_in_folder,
kept_by_title, kept_by_artist or would_change_again) and "pad_message".
With --portable every entry also has "portable_changes": what the rule changed in its new name
beyond the track number, as a list of replaced_characters, removed_controls, composed,
trailing_dots_or_spaces, reserved_name, prefixed, shortened and look_alikes ([] when nothing), and
"portable_valid_utf8": false where the name is not UTF-8, and "portable_twin_of" (and
"portable_twin_of_hex") where an entry keeps a name FAT and exFAT take for the one another entry
met before it keeps: one of the two would not copy there.

Album (--album): the names of the directory are read together, and each loses its track number
and nothing else. When most names start alike ('07 - ', '01. ', '1-07 ', 'CD2 - 07 - ', 'A1 ',
'[07] ', 'Track 07 - ') with numbers that run as track numbers do, each such name loses that
start: '07 - 7 Days.mp3' becomes '7 Days.mp3', '01. Intro.mp3' becomes 'Intro.mp3'. A name that
does not fit loses a number only when it plainly is one ('07 Title', '7 - Title', '1-07 Title',
'[07] Title') or its own track number tag says so; there the title and artist tags keep their
digits as with --use-tags. '7 Days.mp3', '1984.mp3' and '2015 song.mp3' keep their names, and a
second run changes nothing. Files are opened only for the names in doubt.

Pad (--pad): the track numbers are kept instead, and written at the folder's width so that the
names sort in playing order wherever names sort as text: the width of the folder's largest track
number, never less than 2. Among '1 - Intro.mp3' to '12 - Outro.mp3', '1 - Intro.mp3' becomes
'01 - Intro.mp3' and '12 - Outro.mp3' stays; from track 100 on, '1' becomes '001'. The track
numbers are those --album learns from the folder, with the same doubts and the same tags read.
A disc or side stays and its track is padded: 'CD1 - 1 - Song.mp3' becomes
'CD1 - 01 - Song.mp3', '1-7 Song.mp3' becomes '1-07 Song.mp3'; a side's tracks take their own
side's width, so 'A1' stays 'A1' unless side A reaches 10. The separator and all that follows
the number are kept byte for byte; '99 Luftballons.mp3' among other names keeps its name, and a
second run changes nothing. --pad and --album exclude each other.

Tags (--use-tags): for a name that would lose a leading run, the file's own title and artist tags
(ID3 in mp3, Vorbis comments in ogg and flac, INFO and id3 chunks in wav, MP4 atoms; by content)
are looked for in that run, as whole values with no digit right before or after them. The new
name starts at the earliest one found instead of after the run: '10 - 10 Years Today.mp3' titled
"10 Years Today" becomes '10 Years Today.mp3', not 'Years Today.mp3'. Files are only read, never
changed; a file without tags, damaged or unreadable gets the usual name. With --dry-run the tags
are read from the real files.

Portable (--portable): then each new name is made one that FAT and exFAT sticks, SD cards and
Windows accept, and a name they all take is kept byte for byte: ':' between words becomes ' - '
('12:30' becomes '12-30'), '?' and '*' go, '"' becomes "'", '<' '>' '|' '\' become '-', tab and
line breaks become a space and other control characters go; spaces and dashes around them make
one separator ('A -> B' becomes 'A - B', 'c:\Users' becomes 'c-Users'), and at either end of the
name or beside its extension the separator goes ('<Live>.mp3' becomes 'Live.mp3'). Where that
would leave nothing, or a dot in front, the refused characters are written as full-width
look-alikes instead ('???.mp3' becomes three U+FF1F FULLWIDTH QUESTION MARK and '.mp3'; a tab
becomes U+2409, its Control Picture), which no rule strips. Where the track number rule would
leave nothing of a name that would not copy, that name itself is made portable ('07 .' becomes
'07'); where it would lay bare a dot in front of one, that dot becomes U+FF0E. Dots and spaces
at the end of the name go ('Live...' becomes 'Live'; 'So Long....mp3' and 'Song .mp3' are kept); a
device name (CON, PRN, AUX, NUL, COM0-9, LPT0-9, COM and LPT with a superscript 1-3, any case,
any extension) gets a '_' after it: 'con.mp3' becomes 'con_.mp3'; the name is composed (NFC); a
hidden name stays hidden ('.a:b.mp3' becomes '.a - b.mp3'); a name longer than 255 characters is
cut before its extension, never just after a separator. A name that is not UTF-8 keeps its other
bytes, and is said to be so. Names that FAT takes for one (letter case, composed or not,
trailing dots) are one name: the first entry takes it, the others are not renamed and name it.
A second run changes nothing. 'kestrava-cli --portable -n' lists what would not copy as it is.

Journal (--journal FILE): a new file (an existing one is never replaced), written and flushed to
disk before the first rename, and then which renames were made, that --undo FILE reads to put
the old names back. A journal inside the directory is left alone by the run. Undo puts back only
what its own run renamed, and renames an entry back only if the same file still bears the new
name and the old name is free: the same device and inode on the same volume or, once the volume
was mounted again under other numbers or where the volume has no identity (FUSE), the same size
and modification time to the nanosecond. On another volume it renames nothing back. Where it
cannot tell, it says so and leaves the entry. Running it twice changes nothing the second time.

Renames in flight (--jobs N): on a share (NFS, SMB, and FUSE file systems such as sshfs; not
smbnetfs, which answers one call at a time, nor the FUSE drivers of local disks) every call
waits for the server, so a folder's renames, and undo's, are asked for up to 32 at once: each
one whose old and new names no other rename of the folder bears (letter case, composition and
trailing dots aside), in the order of the plan; the others one at a time, in their turn, so
that every outcome is the one a run one at a time gives. The journal records each rename before
it is asked for, and a stop ends the run after the renames in flight. Elsewhere renames go one
at a time. With -r the folders of the tree are also read that many at once ahead of the walk,
for a dry run and a count too, and run that many at once, each after the folders below it, two
renames of each at a time (its directory takes them one at a time anyway). --jobs N sets how
many (1: one at a time).

Subfolders (-r): every folder below DIR, depth first, subfolders in the order of their bytes.
Not entered: hidden folders (a name starting with '.'), symbolic links to folders, other file
systems mounted there, and a folder met before (a bind mount); each is named and leaves the exit
status as it is. A folder that cannot be read is named and makes the exit status 1. The rest
goes on either way. Each folder is read once, and its entries are handled as a run over that
folder alone, after all of its subfolders, so that with --type all a folder's own name is
cleaned once its contents are done. People's output names each folder once, before its lines;
with --json each entry of a folder below DIR also has "path" and "path_hex" (its path relative
to DIR), a folder left out is {"folder", "folder_hex", "problem": hidden_folder, symbolic_link,
other_file_system, already_met or unreadable}, and the summary counts the folders. One journal
holds the whole tree, and --undo puts it all back. --count prints the entries and the folders
read.

File systems that refuse both the no-replace rename and hard links (FAT and exFAT over FUSE):
the new name is first reserved with an empty file (or directory) that must not exist yet, which
the journal announces before making it, and the rename goes over it only while it is still that
empty placeholder.
No entry that was there, or that another program created meanwhile, is ever replaced; only a
program that removes the placeholder or writes into it in the microseconds between that check
and the rename can still lose what it put there. A run killed in between leaves the empty
placeholder, which --undo removes while the entry still bears its old name; once the old name
is gone, the entry under the new name is the renamed one, and --undo renames it back.)";

}  // namespace

// An empty result means that the run goes on; a value is the status to exit with, which includes 0
// after --help or --version. When a status is returned, options may be only partly filled in, and
// Main returns without using it.
std::optional<int> ParseOptions(int argc, char** argv, Options& options) {
    // The parser keeps references to the fields of options and to the local `type` and writes
    // through them during the parse, so they must outlive it. A field whose option is not given
    // keeps the value it had on entry.
    CLI::App app{
        "Renames the audio files of one directory (with -r, of a whole tree), removing the leading "
        "run of track "
        "numbers, spaces, '#', '_' and '-'. Never replaces an existing file.",
        "kestrava-cli"};
    // Shown by --help after the list of options, which is what "see below" in their descriptions
    // points to.
    app.footer(kFooter);
    // The message may quote an argument: escape it like any name.
    app.failure_message([](const CLI::App*, const CLI::Error& error) {
        // An argument holding the ESC byte is shown as \x1B and cannot drive the terminal. Line
        // breaks inside the library's message are escaped as well, so the hint is added outside
        // the escaping. Help and version output do not come through here.
        return "kestrava-cli: " + EscapeForTerminal(error.what()) +
               "\nRun with --help for more information.\n";
    });
    // KESTRAVA_VERSION has to be a string literal supplied by the build, as it is joined to the
    // text before it at compile time.
    app.set_version_flag("--version", "kestrava-cli " KESTRAVA_VERSION);

    // The word used when neither --type nor --mask is given. It stays a word until the parse is
    // over and is turned into masks further down.
    std::string type = "mp3";
    app.add_option("DIR", options.directory, "The directory to tidy (default: the current one)");
    // The check runs during the parse and compares exactly, so "MP3" is refused. It is also what
    // lets the later look-up by this word go without a test of its own.
    auto* typeOption =
        app.add_option("-t,--type", type, "Which entries: mp3, ogg, wav, audio (all three) or all")
            ->check(CLI::IsMember(TypeWords()));
    // Without allow_extra_args(false), a list option takes the arguments after it as well: in
    // --mask '*.flac' Music the folder would become a second mask. Each --mask takes one value,
    // and repeating the option adds to the list.
    auto* maskOption = app.add_option("--mask", options.masks,
                                      "Instead of --type: a mask such as '*.flac' (repeatable)")
                           ->allow_extra_args(false)
                           ->excludes(typeOption);
    // This pointer and those kept below are needed for the exclusions further down; an option that
    // takes part in none is added without keeping one.
    auto* spacesOption = app.add_flag("-s,--spaces", options.naming.replaceEscapedSpaces,
                                      "Also turn each \"%20\" into a space");
    auto* tagsOption = app.add_flag(
        "--use-tags", options.naming.useTags,
        "Keep leading digits that the file's own title or artist tag begins with, see below");
    auto* albumOption = app.add_flag(
        "--album", options.naming.album,
        "Take away only the track number, learnt from the folder's own numbering, see below");
    // One option keeps the track number and the other takes it away, so a name cannot follow both.
    // Declaring the exclusion on one side is enough, as the library applies it both ways.
    auto* padOption =
        app.add_flag("--pad", options.naming.pad,
                     "Keep the track number instead, written at the folder's width so that "
                     "names sort, see below")
            ->excludes(albumOption);
    auto* portableOption =
        app.add_flag("--portable", options.naming.portable,
                     "Also make each new name one that FAT, exFAT and Windows accept, see below");
    auto* dryRunOption =
        app.add_flag("-n,--dry-run", options.dryRun, "Show what a run would do, change nothing");
    auto* countOption = app.add_flag("-c,--count", options.count,
                                     "Print the number of matching entries (an entry that two "
                                     "masks accept counts twice)");
    auto* recursiveOption =
        app.add_flag("-r,--recursive", options.recursive,
                     "Every folder below DIR too, each after its subfolders; see below");
    // Like --quiet and --jobs, this one is in no exclusion, so it can be combined with --undo and
    // --count.
    app.add_flag("--json", options.json, "Machine-readable output, see below");
    // An empty path is how the rest of the program knows that no journal was asked for, so whether
    // the option was given at all has to be checked separately after the parse.
    auto* journalOption = app.add_option("--journal", options.journalPath,
                                         "Record the planned renames in FILE before the first one")
                              ->type_name("FILE");
    auto* undoOption =
        app.add_option("--undo", options.undoPath,
                       "Put back the names recorded in FILE, never replacing anything")
            ->type_name("FILE");
    app.add_flag("-q,--quiet", options.quiet, "Only failures and the summary");
    // Values outside 1 to 256 end the parse as bad usage, so 0 and 257 are both refused and the
    // code that uses the number gets at least one rename in flight when the option is given.
    app.add_option("--jobs", options.jobs,
                   "Renames in flight at once in a folder (1: one at a time); see below")
        ->type_name("N")
        ->check(CLI::Range(1, 256));

    // Counting makes no new names and records nothing, so the options that shape names or write a
    // journal are refused instead of being ignored in silence. --recursive is left off this list
    // because Main has a separate count for trees.
    countOption->excludes(dryRunOption)
        ->excludes(journalOption)
        ->excludes(tagsOption)
        ->excludes(albumOption)
        ->excludes(padOption)
        ->excludes(portableOption);
    // A preview has no renames to put back. RunRename also creates the journal before it looks at
    // dryRun, so without this exclusion a preview would leave a file on disk.
    dryRunOption->excludes(journalOption);
    // Undo takes the directory and the names from the journal, and RunUndo reads just the journal
    // path, --jobs, --json and --quiet. Everything else is refused, so that nobody believes a mask
    // or folder limits what is put back. A new option that undo does not use belongs in this
    // chain. DIR is looked up by its declared name, and a name that does not match would throw,
    // outside the try below.
    undoOption->excludes(typeOption)
        ->excludes(maskOption)
        ->excludes(spacesOption)
        ->excludes(tagsOption)
        ->excludes(albumOption)
        ->excludes(padOption)
        ->excludes(portableOption)
        ->excludes(dryRunOption)
        ->excludes(countOption)
        ->excludes(journalOption)
        ->excludes(recursiveOption)
        ->excludes(app.get_option("DIR"));

    // The library reports --help and --version by throwing too, so this handler is also the normal
    // way out for those two.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Prints the help, the version or the failure message, and gives the library's own code: 0
        // for help and version, another number for an error, such as 108 for two options that
        // exclude each other.
        const int status = app.exit(error);
        // The library's error codes are folded into the program's one status for bad usage, so
        // that scripts see just the statuses the help text lists.
        return status == 0 ? kExitSuccess : kExitUsage;
    }

    // Whether --mask was given is asked of the option itself. One empty mask refuses the whole
    // command, even beside good ones, before any folder is opened.
    if (maskOption->count() != 0) {
        for (const std::string& mask : options.masks) {
            if (mask.empty()) {
                std::cerr << "kestrava-cli: --mask: a mask cannot be empty\n";
                return kExitUsage;
            }
        }
    } else {
        // The look-up cannot fail: the word is either the default or one that passed the check
        // during the parse.
        for (const std::string_view mask : MasksOf(TypeWords().at(type))) {
            // Skipping empty entries keeps the same rule as for --mask: options.masks holds no
            // empty mask, whichever option filled it.
            if (!mask.empty()) {
                // Makes a string of its own from the view, so the masks belong to Options from
                // here on.
                options.masks.emplace_back(mask);
            }
        }
    }
    // Typical of a script whose variable is unset: --journal "" would otherwise look like no
    // journal at all, and the renames would go ahead without the record that was asked for.
    if (options.journalPath.empty() && journalOption->count() != 0) {
        std::cerr << "kestrava-cli: --journal: the file name cannot be empty\n";
        return kExitUsage;
    }
    // This matters more than the check above: Main takes an empty undo path to mean that no undo
    // was asked for, so --undo "" would start a rename run instead of putting names back.
    if (options.undoPath.empty() && undoOption->count() != 0) {
        std::cerr << "kestrava-cli: --undo: the file name cannot be empty\n";
        return kExitUsage;
    }
    // Differs from returning kExitSuccess: Main tests whether there is a value, not what it is, so
    // a status of 0 would end the program.
    return std::nullopt;
}

// The views point into the strings of options.masks, so they are valid only while that Options
// lives and its masks are left unchanged. Callers keep both for the whole run.
std::vector<std::string_view> MaskViews(const Options& options) {
    // The braces select the constructor that takes a range, as an iterator does not convert to a
    // string_view; each string in the range becomes one view, in the same order.
    return {options.masks.begin(), options.masks.end()};
}

}  // namespace kestrava::cli
