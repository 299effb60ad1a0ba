// The word filter every received chat line passes before it is shown.
#pragma once

#include <string>

namespace hovk {

// Deletes every occurrence of each listed word, word by word in list order.
std::string FilterChatText(std::string text);

}  // namespace hovk
