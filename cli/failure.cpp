/*
 * Formats error lines for stderr and passes the exit status through, so a caller can report and
 * return in one statement.
 */
#include "failure.h"

#include <cstdio>
#include <cstring>

#include "name_escaping.h"
#include "options.h"

namespace kestrava::cli {

int Fail(int status, const char* what, std::string_view path, const std::string& reason) {
    std::fflush(stdout);
    std::fprintf(stderr, "kestrava-cli: %s %s: %s\n", what, QuotedForTerminal(path).c_str(),
                 reason.c_str());
    return status;
}

// `error` is an errno value, such as the one JournalWriter::Append returns.
int FailJournalWrite(const std::string& journalPath, int error) {
    return Fail(
        kExitNotRenamed, "cannot write journal", journalPath,
        std::string(std::strerror(error)) + "; the entries it could not record were not renamed");
}

}  // namespace kestrava::cli
