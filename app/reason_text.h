// Why an entry was not renamed, why the album mode named it as it did, what became of its track
// number with "номер 01", and what making names
// portable changed, in Russian words for the window.
#pragma once

#include <QString>

#include "run/run_report.h"

// A short sentence for why an entry was not renamed, or that it was left out by choice or not
// reached; empty for entries that were renamed or already clean.
QString DescribeReason(const kestrava::EntryReport& entry);

// Why the album mode keeps or cleans the entry's name otherwise than the default rule; empty
// where it does the same.
QString DescribeAlbumReason(const kestrava::EntryReport& entry);

// What "номер 01" did to the entry's track number, or why the name keeps a number at its
// front as it is; empty where there is nothing to say (no number, or already at the width).
QString DescribePadReason(const kestrava::EntryReport& entry);

// What making the name portable ("для флешки") changed in the entry's new name, and that the name
// is not UTF-8, as "для флешки: …"; empty where the run did not make names portable or the rule
// found nothing to change in a UTF-8 name.
QString DescribePortableChanges(const kestrava::EntryReport& entry);
