// Why an entry was not renamed, in Russian words for the window.
#pragma once

#include <QString>

#include "run_report.h"

// A short sentence for why an entry was not renamed, or that it was left out by choice or not
// reached; empty for entries that were renamed or already clean.
QString DescribeReason(const kestrava::EntryReport& entry);
