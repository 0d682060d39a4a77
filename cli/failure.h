// How kestrava-cli says that something failed, on stderr after what stdout already holds.
#pragma once

#include <string>
#include <string_view>

namespace kestrava::cli {

// "kestrava-cli: cannot open directory 'music': Permission denied". Returns `status`.
int Fail(int status, const char* what, std::string_view path, const std::string& reason);

// A journal that stopped being written part way: the entries it could not record were not
// renamed. Returns the exit status for it.
int FailJournalWrite(const std::string& journalPath, int error);

}  // namespace kestrava::cli
