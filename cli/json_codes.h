// The JSON output's codes: a stable word for each outcome and reason, for programs to match on
// ("renamed", "target_exists"...), where people's output has sentences.
#pragma once

#include "journal/undo.h"
#include "run/run_observer.h"
#include "run/run_report.h"

namespace kestrava::cli {

const char* OutcomeCode(Outcome outcome);
// "" for Reason::None.
const char* ReasonCode(Reason reason);
// The "album_reason"; null where the album mode agrees with the default rule.
const char* AlbumReasonCode(AlbumReason reason);
// The "pad_reason", for every entry of a run that padded track numbers.
const char* PadReasonCode(PadReason reason);
// The "kept_by"; null where no tag kept digits.
const char* KeptByCode(KeptBy keptBy);

// One kind of change of the portable rule, in "portable_changes".
const char* PortableChangeCode(PortableChange kind);

const char* UndoOutcomeCode(UndoOutcome outcome);
// "" for UndoReason::None.
const char* UndoReasonCode(UndoReason reason);
// How undo knew the entry again, the "matched"; null where by its device and inode.
const char* UndoMatchCode(UndoMatch match);

// Why a folder of a tree was not entered or not read, the "problem".
const char* FolderProblemCode(FolderProblem problem);

}  // namespace kestrava::cli
