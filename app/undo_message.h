// What the window says before and after it puts back the names of a run.
#pragma once

#include <QString>
#include <string>

#include "closing_message.h"
#include "journal/journal.h"
#include "journal/undo.h"

// The question before an undo: the run's directory, when it started and how many renames its
// journal at `journalPath` records.
QString DescribeStoredRun(const std::string& journalPath, const kestrava::Journal& journal);

// Information when every name is back (or was in place already); a warning with the tally and,
// in the details, each name not put back and why, otherwise. With `explainShare`, an undo on a
// volume whose files have no lasting numbers (a share) says how it knew each file instead.
ClosingMessage DescribeUndo(const kestrava::UndoReport& report, const kestrava::Journal& journal,
                            bool explainShare = true);

// The box for a journal that cannot be read or trusted: `read` says why.
ClosingMessage DescribeRefusedJournal(const std::string& journalPath,
                                      const kestrava::JournalReadResult& read);
