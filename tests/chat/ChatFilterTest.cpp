// The word filter: each listed word deleted wherever it stands, word by word in list order,
// never looked for again once its turn has passed.
#include <gtest/gtest.h>

#include <string>

#include "chat/ChatFilter.h"

namespace hovk {
namespace {

TEST(ChatFilterTest, DeletesListedWordsInListOrder) {
    struct Case {
        const char* name;
        std::string text;
        std::string filtered;
    };
    const Case cases[] = {
        {"the empty line", "", ""},
        {"nothing listed", "你好 hello", "你好 hello"},
        {"every occurrence, nothing put in its place", "他妈的a他妈的b", "ab"},
        {"the longer word goes whole", "你这婊子养的", "你这"},
        {"the shorter word alone", "婊子!", "!"},
        {"innocent uses go too", "黄色的花", "的花"},
        {"a deletion leaves an earlier word standing", "他妈淫的", "他妈的"},
        {"the head of the list is earlier than all the rest", "毛泽淫东", "毛泽东"},
        {"the Latin words, exact lower case only", "shitfuck", ""},
        {"upper case stays", "SHIT Fuck", "SHIT Fuck"},
        {"a line of listed words only", "毛泽东邓小平江泽民胡锦涛法轮功她妈的它妈的色情", ""},
        {"the words around them stay", "我说江泽民和法轮功了", "我说和了"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FilterChatText(c.text), c.filtered);
    }
}

}  // namespace
}  // namespace hovk
