// Rich-text tags are left out of what a label draws; anything that only looks like a tag stays.
#include <gtest/gtest.h>

#include "engine/core/text/rich_tags.h"

namespace mower {
namespace {

TEST(RichTags, OnlyWellFormedKnownTagsAreLeftOut) {
    struct Case {
        const char* in;
        const char* drawn;
    } cases[] = {
        {"I have read and accept the <i><b>privacy policy</b></i>",
         "I have read and accept the privacy policy"},
        {"لقد قرأت وأوافق على <i><b>سياسة الخصوصية</b></i>", "لقد قرأت وأوافق على سياسة الخصوصية"},
        {"<color=#ff0000>red</color> <size=40>big</size>", "red big"},
        {"a < b and c > d", "a < b and c > d"},
        {"<u>under</u> <b", "<u>under</u> <b"},
        {"<color=>x</color>", "<color=>x"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StripRichTags(c.in), c.drawn) << c.in;
        EXPECT_EQ(HasRichTags(c.in), std::string(c.in) != c.drawn) << c.in;
    }
}

}  // namespace
}  // namespace mower
