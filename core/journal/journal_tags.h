// The words journal lines begin with (journal.h describes the lines), shared by the writer and
// the grammars of every version that reads them.
#pragma once

#include <string_view>

namespace kestrava::journal_tags {

// The first line: this word, a space and the version.
inline constexpr std::string_view kHeader = "kestrava-journal";
// The version the writer writes.
inline constexpr int kWrittenVersion = 6;

inline constexpr std::string_view kDirectory = "directory ";
inline constexpr std::string_view kFolder = "folder ";
inline constexpr std::string_view kReserving = "reserving ";
inline constexpr std::string_view kPlaceholder = "placeholder ";
inline constexpr std::string_view kLinking = "linking ";
inline constexpr std::string_view kLinked = "linked ";
inline constexpr std::string_view kDone = "done ";
inline constexpr std::string_view kEnd = "end";

}  // namespace kestrava::journal_tags
