// Why an entry was not renamed or not put back, in English words for the terminal and the JSON
// "message": the words both output forms share.
#pragma once

#include <string>

#include "journal/undo.h"
#include "run/run_report.h"

namespace kestrava::cli {

// A short text for why an entry was not renamed, or may be refused ("an entry with the new name
// already exists", the system's text for its errno...), "left out" or "not reached"; empty for
// entries that were renamed or already clean.
std::string DescribeReason(const EntryReport& entry);

// In album mode, why the entry's new name is not the default rule's ("no track number", "only
// the track number, 7"); empty where the two agree.
std::string DescribeAlbumReason(const EntryReport& entry);

// With --pad, what became of the entry's track number ("written at the folder's width, 7") or
// why it has none ("does not fit the folder's numbering"); empty without a padding.
std::string DescribePadReason(const EntryReport& entry);

// Whether, with --pad, the entry keeps a number at its front that is not taken for its track
// number: worth a word to people even though its name stays.
bool KeptNumberOfItsOwn(const PadEntry& pad);

// With --portable, what the rule changed in the entry's new name beyond the track number
// ("portable: composed (NFC), removed trailing dots or spaces"), and a word on a name that is
// not UTF-8; empty where there is nothing to say or the run did not make names portable.
std::string DescribePortableNote(const EntryReport& entry);

// Why undo did not put an entry back, or left an empty placeholder of the run's ("another entry
// bears the old name", the system's text for its errno...); empty where it did what it should.
std::string DescribeUndoReason(const UndoResult& result);

}  // namespace kestrava::cli
