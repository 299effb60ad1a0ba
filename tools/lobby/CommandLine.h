// The command line the lobby starts the client with: fifteen fields, each followed by "$",
// or in watching mode five fields and the watched player's id after the fifth "$".
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace hovk::tools {

struct ClientCommandLine {
    std::string user = "player1";
    std::string credential = "demo-ticket";
    std::string server_host = "127.0.0.1";
    int server_port = 0;
    std::string place = "练习桌";
    std::string proxy_kind = "0";  // 0 direct, 5 SOCKS5; any text, to try the client's reading
    std::string proxy_host;
    int proxy_port = 0;
    std::string proxy_user;
    std::string proxy_password;
    bool custom_lobby = false;
    std::string lobby_title;
    std::string window_caption;
    int props_switch = 0;
    int props_param = 0;
    std::optional<std::string> watched_id;  // watching mode
};

// Throws std::invalid_argument when a field would break the line: a "$" in a text, or a
// watched id that is not a whole number.
std::string BuildCommandLine(const ClientCommandLine& fields);

}  // namespace hovk::tools
