// What the chat tests share: a client whose ticker and chat history read back as lines.
#pragma once

#include <string>
#include <vector>

#include "chat/ChatWindows.h"
#include "support/ClientTest.h"

namespace hovk::test {

class ChatTest : public ClientTest {
protected:
    // The ticker's two lines as they show; "" for an empty one.
    std::vector<std::string> Ticker() {
        std::vector<std::string> lines;
        for (int i = 0; i < 2; ++i) lines.push_back(main().Sysmsg(i).ListCount() ? main().Sysmsg(i).List(0) : "");
        return lines;
    }
    const std::vector<std::string>& History() { return Talk(client_).Text1.Items(); }
};

}  // namespace hovk::test
