// The command line's words for each outcome and reason.
#include "reason_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "report_output.h"

namespace kestrava::cli {
namespace {

TEST(ReasonTextTest, EachOutcomeAndReasonHasItsWords) {
    // Builds a throwaway entry so that each line below names only what matters. The error number
    // defaults to 0 because it means something only together with SystemError.
    const auto describe = [](Outcome outcome, Reason reason, int error = 0) {
        return DescribeReason({"01 a.mp3", "a.mp3", outcome, reason, error});
    };
    // Compared with strerror and not with fixed words, because the text belongs to the C library.
    // Two different codes show that the number is really passed through.
    EXPECT_EQ(describe(Outcome::NotRenamed, Reason::SystemError, EACCES), std::strerror(EACCES));
    EXPECT_EQ(describe(Outcome::NotRenamed, Reason::SystemError, EIO), std::strerror(EIO));
    EXPECT_EQ(describe(Outcome::NotRenamed, Reason::TargetExists),
              "an entry with the new name already exists");
    EXPECT_EQ(describe(Outcome::NotRenamed, Reason::WouldBeHidden),
              "the new name would hide it (it starts with a dot)");
    EXPECT_EQ(describe(Outcome::NotRenamed, Reason::UnusableName),
              "the new name would be empty, \".\" or \"..\"");
    // These outcomes have words of their own even though their reason is None, so the outcome has
    // to be looked at as well as the reason.
    EXPECT_EQ(describe(Outcome::LeftOut, Reason::None), "left out");
    EXPECT_EQ(describe(Outcome::NotReached, Reason::None), "not reached");
    EXPECT_EQ(describe(Outcome::MayBeRefused, Reason::FolderRenamesMayBeRefused),
              "this file system may refuse to rename any folder (fusefat does)");
    // A rename that worked and a name that was clean need no explanation, so the text is empty
    // instead of a placeholder.
    EXPECT_EQ(describe(Outcome::Renamed, Reason::None), "");
    EXPECT_EQ(describe(Outcome::AlreadyClean, Reason::None), "");
}

// What PrintRunReport writes for `report` in `style`.
std::string Printed(const RunReport& report, const OutputStyle& style) {
    // open_memstream writes the buffer's address and length back into these two variables, and
    // they can be relied on only after the stream is flushed or closed.
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = ::open_memstream(&text, &size);
    PrintRunReport(out, report, style);
    // Closing comes before the read below: it flushes what is still buffered and settles `text`
    // and `size`.
    std::fclose(out);
    // Built from the length, so the copy does not depend on where a terminator stands.
    std::string printed(text, size);
    // The stream's buffer comes from malloc and belongs to the caller, also after fclose. The
    // string above already has its own copy.
    std::free(text);
    return printed;
}

// A preview that cannot know whether a folder's rename will be refused says so, in people's
// lines and in JSON, and promises it in neither.
TEST(ReasonTextTest, APreviewSaysWhichRenamesMayBeRefused) {
    // The report is filled by hand, so the wording can be tested without a file system that really
    // refuses folder renames.
    RunReport report;
    report.Add("01 - Folder", "Folder", Outcome::MayBeRefused, Reason::FolderRenamesMayBeRefused,
               0);
    report.Add("02 - Song.mp3", "Song.mp3", Outcome::Renamed, Reason::None, 0);

    // Only dryRun is set; the fields left out keep their defaults, which here gives the plain text
    // form.
    const std::string text = Printed(report, {.dryRun = true});
    EXPECT_EQ(text,
              "'01 - Folder' -> 'Folder': may be refused: this file system may refuse to rename "
              "any folder (fusefat does)\n"
              "'02 - Song.mp3' -> 'Song.mp3'\n"
              "dry run, nothing changed: 1 would be renamed, 0 already clean, 0 would not be "
              "renamed, 1 may be refused\n");

    std::vector<nlohmann::json> lines;
    std::istringstream json(Printed(report, {.json = true, .dryRun = true}));
    for (std::string line; std::getline(json, line);) {
        lines.push_back(nlohmann::json::parse(line));
    }
    // Two entries and a summary. The test stops on any other count because the lines are indexed
    // below.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["outcome"], "may_be_refused");
    EXPECT_EQ(lines[0]["reason"], "folder_renames_may_be_refused");
    EXPECT_EQ(lines[0]["message"],
              "this file system may refuse to rename any folder (fusefat does)");
    EXPECT_EQ(lines[1]["outcome"], "renamed");
    // The uncertain folder is counted apart and not as renamed: 1 and 1, not 2.
    EXPECT_EQ(lines[2]["summary"]["renamed"], 1);
    EXPECT_EQ(lines[2]["summary"]["may_be_refused"], 1);
}

}  // namespace
}  // namespace kestrava::cli
