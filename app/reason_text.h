// Why an entry was not renamed, or why the album mode named it as it did, in Russian words for
// the window.
#pragma once

#include <QString>

#include "run/run_report.h"

// A short sentence for why an entry was not renamed, or that it was left out by choice or not
// reached; empty for entries that were renamed or already clean.
QString DescribeReason(const kestrava::EntryReport& entry);

// Why the album mode keeps or cleans the entry's name otherwise than the default rule; empty
// where it does the same.
QString DescribeAlbumReason(const kestrava::EntryReport& entry);
