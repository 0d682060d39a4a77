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
    }
    return {};
}

}  // namespace kestrava::cli
