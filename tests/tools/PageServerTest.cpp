// The page server of the end-to-end tests and the demo: the pages of its folder as text/html,
// nothing outside it, and every request in its log.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/LoopbackAddress.h"
#include "support/TempFolder.h"
#include "support/ToolProcess.h"

namespace hovk::tools {
namespace {

using namespace std::chrono_literals;
using testing::ReadBytes;
using testing::TempFolder;
using testing::ToolProcess;
using testing::WaitFor;
using testing::WriteBytes;

// The whole answer to one request sent as written (the path is not cleaned up first).
std::string Request(int port, const std::string& method, const std::string& path) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = testing::LoopbackAddress(port);
    std::string answer;
    // When the connection or the write fails the answer stays empty, and the caller's check of the
    // status line reports it.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = method + " " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        if (::write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
            char buffer[4096];
            // Nothing here looks at a content length: the answer is complete when read returns 0,
            // which relies on the server closing the connection after an HTTP/1.0 answer. An
            // error, as -1, ends the loop as well.
            for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    return answer;
}

// Each test gets a server process of its own, with a new folder that holds two pages and, one
// level above them, a file the server must not give out.
class PageServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(folder.File("pages"));
        WriteBytes(folder.File("pages/ad.html"), "<html>bird</html>");
        WriteBytes(folder.File("pages/ad.html.gamead"), "<html>shuffle</html>");
        WriteBytes(folder.File("secret.txt"), "not for the pages");
        ASSERT_TRUE(server.Start(HOVK_PAGE_SERVER,
                                 {"--root", folder.File("pages"), "--port-file", folder.File("port"), "--log",
                                  folder.File("requests")},
                                 folder.File("out"), folder.File("err")));
        // The server reports its port through this file, so text in it is the sign that it has
        // started. If the wait runs out, the failure shows what the server wrote to its error
        // output.
        ASSERT_TRUE(WaitFor([&] { return !ReadBytes(folder.File("port")).empty(); }, 30s)) << ReadBytes(folder.File("err"));
        // atoi gives 0 for text that is no number, which the next check turns into a failure.
        port = std::atoi(ReadBytes(folder.File("port")).c_str());
        ASSERT_GT(port, 0);
    }

    // Declared before the server, so the folder is destroyed after the process object that uses
    // its files.
    TempFolder folder;
    ToolProcess server;
    int port = 0;
};

TEST_F(PageServerTest, ServesItsPagesAsHtmlAndNothingElse) {
    struct Case {
        const char* name;
        const char* method;
        const char* path;
        const char* status;
        const char* body;  // null: not checked
    } const cases[] = {
        {"the table page", "GET", "/ad.html", "200", "<html>bird</html>"},
        {"the seat-change page, html whatever its name", "GET", "/ad.html.gamead", "200", "<html>shuffle</html>"},
        {"a query is not part of the name", "GET", "/ad.html?seat=1", "200", "<html>bird</html>"},
        {"head only", "HEAD", "/ad.html", "200", nullptr},
        {"a file beside the folder", "GET", "/../secret.txt", "404", nullptr},
        {"the same, encoded", "GET", "/%2e%2e/secret.txt", "404", nullptr},
        {"a page in a folder", "GET", "/pages/ad.html", "404", nullptr},
        {"the folder itself", "GET", "/", "404", nullptr},
        {"a missing page", "GET", "/none.html", "404", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string answer = Request(port, c.method, c.path);
        // "HTTP/1.0 " is nine characters and the status three, so the first twelve hold both and
        // the reason text after them is left open.
        ASSERT_EQ(answer.substr(0, 12), std::string("HTTP/1.0 ") + c.status) << answer;
        const size_t end = answer.find("\r\n\r\n");
        ASSERT_NE(end, std::string::npos);
        const std::string head = answer.substr(0, end), body = answer.substr(end + 4);
        if (std::string(c.status) == "200") {
            EXPECT_NE(head.find("Content-Type: text/html"), std::string::npos) << head;
            if (c.body) {
                EXPECT_EQ(body, c.body);
            } else {
                // Among the 200 cases just the HEAD request has no expected body: it must send the
                // page's headers and nothing after the blank line.
                EXPECT_EQ(body, "");
            }
        }
        // Checked for the 404 answers too, so a refusal that still carried the file's text would
        // fail.
        EXPECT_EQ(body.find("not for the pages"), std::string::npos);
        // The log is written by the server's process and may lag behind the answer, hence the
        // wait. It holds the path as sent, with query and escapes, as in "GET /%2e%2e/secret.txt
        // 404", and the newline makes sure the status ends the line.
        EXPECT_TRUE(WaitFor([&] {
            return ReadBytes(folder.File("requests")).find(std::string(c.method) + " " + c.path + " " + c.status + "\n") !=
                   std::string::npos;
        }, 10s)) << ReadBytes(folder.File("requests"));
    }
}

}  // namespace
}  // namespace hovk::tools
