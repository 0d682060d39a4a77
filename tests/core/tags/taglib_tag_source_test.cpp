// Tags read from real files, and the name the tag-aware rule gives each: the files are made by
// other tools (or byte by byte), damaged ones included, and no file may change by being read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "naming/name_cleaning.h"
#include "naming/tag_aware_cleaning.h"
#include "tagged_audio.h"
#include "tags/taglib_tag_source.h"
#include "temp_directory.h"
#include "without_privileges.h"

namespace kestrava {
namespace {

using testing::TempDirectory;
using Make = std::function<void(TempDirectory&, const std::string& name)>;

// One row of the table below: make creates the entry called name in a fresh directory, and the
// rule, given the tags read from it, must turn that name into expected.
struct TagFileCase {
    const char* label;
    std::string name;
    const char* tools;  // the programs the fixture needs, space-separated; "" for none
    Make make;
    std::string expected;
    // The tag that stopped the stripping early. It is None when the tag made no difference, even
    // if one was read: the title Intro in "05 - Intro.mp3" starts where the default rule stops
    // anyway.
    KeptBy keptBy;
};

// gtest finds this by argument-dependent lookup; without it a failing case would be printed as a
// dump of the struct's bytes.
void PrintTo(const TagFileCase& c, std::ostream* out) {
    *out << c.label;
}

// The makers capture their arguments by value, because the lambda runs from the table long after
// these parameters are gone.
Make Id3v2(std::string title, std::string artist) {
    return [=](TempDirectory& dir, const std::string& name) {
        testing::AddMpegTaggedByTool(dir, name, title, artist, false);
    };
}
Make Id3v1(std::string title, std::string artist) {
    return [=](TempDirectory& dir, const std::string& name) {
        testing::AddMpegTaggedByTool(dir, name, title, artist, true);
    };
}
Make Vorbis(std::string title, std::string artist) {
    return [=](TempDirectory& dir, const std::string& name) {
        testing::AddOggVorbis(dir, name, title, artist);
    };
}
Make Flac(std::string title, std::string artist) {
    return [=](TempDirectory& dir, const std::string& name) {
        testing::AddFlac(dir, name, title, artist);
    };
}
Make Bytes(std::string content) {
    return [=](TempDirectory& dir, const std::string& name) { dir.AddFile(name, content); };
}
// An ID3v2 text frame begins with a byte for its encoding, and 0 means ISO-8859-1, so "24 Hours"
// becomes 9 bytes. Cyrillic does not fit that encoding and needs UTF-16 with its byte order mark,
// as in the Utf16Cyrillic case.
std::string Latin1(std::string_view text) {
    return '\0' + std::string(text);
}

// Must stay above the table: dynamic initialization within one source file follows the order of
// definition, and several rows read this string while the table is built.
const std::string kTitle24 = testing::Id3v2Tag({{"TIT2", Latin1("24 Hours")}});

// Where a title or artist starts with a digit, the expected name tells whether the tag was used:
// "06 - 24 Hours.wav" gives "24 Hours.wav" with it, but "Hours.wav" once the file is cut to 30
// bytes. Of two tags in a name the earlier one wins, 311 before 3 AM. The 1 inside "01" does not
// count as the title 1. Literals with an embedded NUL pass their length, since a plain pointer
// would end at the first NUL.
const TagFileCase kTagFileCases[] = {
    {"Id3v2Title", "10 - 10 Years Today.mp3", "id3v2", Id3v2("10 Years Today", ""),
     "10 Years Today.mp3", KeptBy::Title},
    {"Id3v2Artist", "03_2Pac - Changes.mp3", "id3v2", Id3v2("Changes", "2Pac"),
     "2Pac - Changes.mp3", KeptBy::Artist},
    {"Id3v1Title", "08 - 4 Minutes.mp3", "id3v2", Id3v1("4 Minutes", "Madonna"), "4 Minutes.mp3",
     KeptBy::Title},
    {"VorbisTitle", "07 - 1979.ogg", "sox vorbiscomment", Vorbis("1979", ""), "1979.ogg",
     KeptBy::Title},
    {"AlreadyClean", "1979.mp3", "id3v2", Id3v2("1979", ""), "1979.mp3", KeptBy::Title},
    {"FlacDigitOfTrackNumberSkipped", "01 - 1.flac", "sox metaflac", Flac("1", ""), "1.flac",
     KeptBy::Title},
    {"TitleAfterTheRun", "05 - Intro.mp3", "id3v2", Id3v2("Intro", ""), "Intro.mp3", KeptBy::None},
    {"TagOnlyAfterTheRun", "01 - Song 99.flac", "sox metaflac", Flac("99", ""), "Song 99.flac",
     KeptBy::None},
    {"EarliestOfTwoTags", "12 - 311 - 3 AM.ogg", "sox vorbiscomment", Vorbis("3 AM", "311"),
     "311 - 3 AM.ogg", KeptBy::Artist},
    {"CyrillicVorbisTitle", "02 - 9 рота.ogg", "sox vorbiscomment", Vorbis("9 рота", ""),
     "9 рота.ogg", KeptBy::Title},
    {"CyrillicFlacArtist", "06_5'nizza - Солдат.flac", "sox metaflac", Flac("Солдат", "5'nizza"),
     "5'nizza - Солдат.flac", KeptBy::Artist},
    {"WavInfoChunk", "06 - 24 Hours.wav", "", Bytes(testing::WavWithInfo("24 Hours", "")),
     "24 Hours.wav", KeptBy::Title},
    {"WavId3Chunk", "06_2Pac - Changes.wav", "",
     Bytes(testing::WavWithId3Chunk(
         testing::Id3v2Tag({{"TIT2", Latin1("Changes")}, {"TPE1", Latin1("2Pac")}}))),
     "2Pac - Changes.wav", KeptBy::Artist},
    {"EmbeddedNulEndsTheValue", "04 - 5 Stars.wav", "",
     Bytes(testing::WavWithInfo(std::string("5\0Stars", 7), "")), "5 Stars.wav", KeptBy::Title},
    {"EmbeddedNulInId3v2", "04 - 5 Stars.mp3", "",
     Bytes(testing::Id3v2Tag({{"TIT2", Latin1(std::string("5 Stars\0junk", 12))}}) +
           testing::MpegFrames()),
     "5 Stars.mp3", KeptBy::Title},
    {"TaglessWav", "11 - 7 Seconds.wav", "", Bytes(testing::WavWithInfo("", "")), "Seconds.wav",
     KeptBy::None},
    {"ContentNotExtension", "13 - 22.mp3", "sox vorbiscomment", Vorbis("22", ""), "22.mp3",
     KeptBy::Title},
    {"Mp4Atoms", "04 - 99 Problems.m4a", "", Bytes(testing::Mp4WithTags("99 Problems", "Jay-Z")),
     "99 Problems.m4a", KeptBy::Title},
    {"HandMadeId3v2", "01 - 24 Hours.mp3", "", Bytes(kTitle24 + testing::MpegFrames()),
     "24 Hours.mp3", KeptBy::Title},
    {"Utf16Cyrillic", "02 - 9 рота.mp3", "",
     Bytes(testing::Id3v2Tag({{"TIT2", std::string("\x01\xFF\xFE"
                                                   "9\0 \0@\x04>\x04"
                                                   "B\x04"
                                                   "0\x04",
                                                   15)}}) +
           testing::MpegFrames()),
     "9 рота.mp3", KeptBy::Title},
    // Bad input: the default rule, quietly.
    {"InvalidUtf16", "03 - 5 Stars.mp3", "",
     Bytes(testing::Id3v2Tag({{"TIT2", std::string("\x01\xFF\xFE\x00\xD8"
                                                   "5\0",
                                                   7)}}) +
           testing::MpegFrames()),
     "Stars.mp3", KeptBy::None},
    {"TitleOf64KB", "04 - 5 Stars.mp3", "",
     Bytes(testing::Id3v2Tag({{"TIT2", Latin1(std::string(65536, '5'))}}) + testing::MpegFrames()),
     "Stars.mp3", KeptBy::None},
    {"TruncatedId3v2", "01 - 24 Hours.mp3", "", Bytes(kTitle24.substr(0, 20)), "Hours.mp3",
     KeptBy::None},
    {"ZeroBytes", "01 - 1.mp3", "", Bytes(""), ".mp3", KeptBy::None},
    {"Garbage", "01 - 1.flac", "", Bytes("fLaC\x7F\xFF\xFF\xFF garbage"), ".flac", KeptBy::None},
    {"TruncatedWav", "06 - 24 Hours.wav", "",
     Bytes(testing::WavWithInfo("24 Hours", "").substr(0, 30)), "Hours.wav", KeptBy::None},
    {"NotAudio", "09 - 9.ogg", "", Bytes("9 - plain text, not audio"), ".ogg", KeptBy::None},
    {"Directory", "01 - 1.mp3", "",
     [](TempDirectory& dir, const std::string& name) { dir.AddDirectory(name); }, ".mp3",
     KeptBy::None},
    {"SymlinkToTaggedFile", "16 - 45.mp3", "id3v2",
     [](TempDirectory& dir, const std::string& name) {
         // The tagged file lies in a subdirectory under a name with no extension. The default rule
         // would leave only ".mp3", as in the dangling case below, so getting "45.mp3" takes
         // reading through the link.
         dir.AddDirectory("store");
         testing::AddMpegTaggedByTool(dir, "store/tagged", "45", "", false);
         dir.AddSymlink(name, "store/tagged");
     },
     "45.mp3", KeptBy::Title},
    {"DanglingSymlink", "16 - 45.mp3", "",
     [](TempDirectory& dir, const std::string& name) { dir.AddSymlink(name, "gone"); }, ".mp3",
     KeptBy::None},
    {"FifoDoesNotBlock", "17 - 8.mp3", "",
     [](TempDirectory& dir,
        const std::string& name) { ASSERT_EQ(::mkfifo(dir.PathOf(name).c_str(), 0644), 0); },
     ".mp3", KeptBy::None},
};

// Holds the modification time beside the content, so that a file written back with identical bytes
// can still be told from an untouched one.
struct Snapshot {
    std::string content;
    struct timespec modified;
    bool operator==(const Snapshot& other) const {
        return content == other.content && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

// stat follows links, so for a link this is the state of the file it leads to. Anything missing or
// not a regular file gives an empty Snapshot with a zero time.
Snapshot Take(const TempDirectory& dir, const std::string& name) {
    struct stat status {};
    // The type is checked before the content is read, because opening a FIFO for reading blocks
    // until a writer appears.
    if (::stat(dir.PathOf(name).c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return {};
    }
    return {dir.ContentOf(name), status.st_mtim};
}

class TagLibTagSourceTest : public ::testing::TestWithParam<TagFileCase> {};

TEST_P(TagLibTagSourceTest, KeepsWhatTheFileTagsNameAndChangesNothing) {
    const TagFileCase& c = GetParam();
    // A substring search is enough because none of the four names is contained in another. Rows
    // with "" match nothing and are never skipped.
    for (const std::string tool : {"id3v2", "sox", "vorbiscomment", "metaflac"}) {
        if (std::string_view(c.tools).find(tool) != std::string_view::npos &&
            !testing::HasTool(tool)) {
            GTEST_SKIP() << tool << " is not installed; it makes this case's file";
        }
    }
    TempDirectory dir;
    c.make(dir, c.name);
    // Taken after the file is made and before the first read, so that making it does not count as
    // a change.
    const Snapshot before = Take(dir, c.name);

    const TagLibTagSource source(dir.path());
    EntryTags tags;
    source.Read(c.name, tags);
    std::string newName;
    EXPECT_EQ(CleanFileNameKeepingTags(c.name, tags, {}, newName), c.keptBy)
        << "title \"" << tags.title << "\", artist \"" << tags.artist << "\"";
    EXPECT_EQ(newName, c.expected);
    EXPECT_TRUE(Take(dir, c.name) == before) << "reading the tags changed the file";
}

// Each label becomes part of a test's name, so it must be unique and made of letters, digits or
// underscores. The prefix Cases keeps this suite apart from the plain tests of the same name
// below.
INSTANTIATE_TEST_SUITE_P(Cases, TagLibTagSourceTest, ::testing::ValuesIn(kTagFileCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Whether each name has tags, read by a process that is not root.
std::vector<bool> HasTagsWithoutPrivileges(const std::string& directory,
                                           const std::vector<std::string>& names) {
    // The answer comes back as a string, so each name is given one character, in order: "10" turns
    // into {true, false} below. The source is made inside the callback, so whatever it opens is
    // opened without privileges.
    const std::string answer = testing::AnswerWithoutPrivileges([&] {
        const TagLibTagSource source(directory);
        std::string found;
        for (const std::string& name : names) {
            EntryTags tags;
            found += source.Read(name, tags) ? '1' : '0';
        }
        return found;
    });
    std::vector<bool> found;
    for (const char c : answer) {
        found.push_back(c == '1');
    }
    return found;
}

// Root may read a file whatever its mode, hence the other process. The two files differ only in
// name and mode: the first shows that tags can be read here at all, so the false for the second
// comes from the missing permission.
TEST(TagLibTagSourceTest, FileWithoutReadPermissionFallsBack) {
    TempDirectory dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);  // the directory itself stays readable
    dir.AddFile("01 - 24 Hours.mp3", kTitle24 + testing::MpegFrames());
    dir.AddFile("02 - 24 Hours.mp3", kTitle24 + testing::MpegFrames());
    ASSERT_EQ(::chmod(dir.PathOf("02 - 24 Hours.mp3").c_str(), 0), 0);
    EXPECT_EQ(HasTagsWithoutPrivileges(dir.path(), {"01 - 24 Hours.mp3", "02 - 24 Hours.mp3"}),
              (std::vector<bool>{true, false}));
}

TEST(TagLibTagSourceTest, MissingDirectoryOrEntryHasNoTags) {
    // Filled beforehand to show that a Read that finds nothing also clears what the caller passed
    // in; leftovers from one file could otherwise decide the name of the next.
    EntryTags tags{"stale", "stale"};
    EXPECT_FALSE(TagLibTagSource("/nonexistent/kestrava").Read("01 - 1.mp3", tags));
    TempDirectory dir;
    EXPECT_FALSE(TagLibTagSource(dir.path()).Read("01 - 1.mp3", tags));
    EXPECT_TRUE(tags.title.empty() && tags.artist.empty());
}

}  // namespace
}  // namespace kestrava
