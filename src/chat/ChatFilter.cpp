// The fixed word list. Each word is deleted in one left-to-right pass, in list order, and an
// earlier word is never looked for again, so a deletion can leave an earlier word standing.
#include "chat/ChatFilter.h"

#include <string_view>

namespace hovk {

namespace {

// Four leaders' names and a banned movement lead the list; then the insults and the lewd
// words. A longer word stands before the shorter word it begins with.
constexpr std::string_view FilteredWords[] = {
    "毛泽东", "邓小平", "江泽民", "胡锦涛", "法轮功",
    "他妈的", "她妈的", "它妈的", "婊子养的", "婊子", "淫", "色情", "黄色", "shit", "fuck",
};

}  // namespace

std::string FilterChatText(std::string text) {
    for (std::string_view word : FilteredWords) {
        std::string out;
        size_t from = 0;
        for (size_t at; (at = text.find(word, from)) != std::string::npos; from = at + word.size())
            out.append(text, from, at - from);
        out.append(text, from);
        text = std::move(out);
    }
    return text;
}

}  // namespace hovk
