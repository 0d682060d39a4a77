// Reading many entries' tags at once: every entry gets its own tags, whichever thread read them.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "run/tag_reading.h"

namespace kestrava {
namespace {

// Tags made from the name itself; names starting with 'x' have none, and "boom" cannot be read.
class NameTags : public TagSource {
public:
    bool Read(std::string_view name, EntryTags& tags) const override {
        if (name == "boom") {
            throw std::bad_alloc();
        }
        tags = {"title of " + std::string(name), "artist of " + std::string(name)};
        return name.front() != 'x';
    }
};

TEST(ReadTagsOfTest, EachChosenEntryGetsItsOwnTags) {
    NameList names;
    std::vector<std::size_t> which;
    for (int i = 0; i < 5000; ++i) {
        const std::string number = std::to_string(i);
        names.Add(i % 7 == 0 ? "x" + number : number);
        if (i % 3 != 0) {
            which.push_back(static_cast<std::size_t>(i));
        }
    }
    const std::vector<EntryTags> tags = ReadTagsOf(NameTags(), names, which);
    ASSERT_EQ(tags.size(), which.size());
    for (std::size_t i = 0; i < which.size(); ++i) {
        const std::string name(names[which[i]]);
        const bool hasTags = name.front() != 'x';
        EXPECT_EQ(tags[i].title, hasTags ? "title of " + name : "") << name;
        EXPECT_EQ(tags[i].artist, hasTags ? "artist of " + name : "") << name;
    }
    EXPECT_TRUE(ReadTagsOf(NameTags(), names, {}).empty());
}

TEST(ReadTagsOfTest, AFailureReachesTheCaller) {
    NameList names;
    std::vector<std::size_t> which;
    for (int i = 0; i < 1000; ++i) {
        names.Add(i == 500 ? "boom" : std::to_string(i));
        which.push_back(static_cast<std::size_t>(i));
    }
    EXPECT_THROW(ReadTagsOf(NameTags(), names, which), std::bad_alloc);
}

}  // namespace
}  // namespace kestrava
