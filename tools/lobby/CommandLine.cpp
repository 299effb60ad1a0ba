// Building the client's command line.
#include "CommandLine.h"

#include <algorithm>
#include <cctype>

namespace hovk::tools {

namespace {

const std::string& Text(const char* name, const std::string& value) {
    if (value.find('$') != std::string::npos)
        throw std::invalid_argument(std::string(name) + " holds a \"$\", which would split it into two fields");
    return value;
}

}  // namespace

std::string BuildCommandLine(const ClientCommandLine& f) {
    std::string line = Text("user", f.user) + "$" + Text("credential", f.credential) + "$" +
                       Text("server host", f.server_host) + "$" + std::to_string(f.server_port) + "$" +
                       Text("place", f.place) + "$";
    if (f.watched_id) {
        // The client reads everything after the fifth "$" as the watched id, so nothing may
        // follow it, not even the closing "$" that would mean playing instead of watching.
        const std::string& id = *f.watched_id;
        if (id.empty() || !std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isdigit(c); }))
            throw std::invalid_argument("the watched id \"" + id + "\" is not a whole number");
        return line + id;
    }
    line += Text("proxy kind", f.proxy_kind) + "$" + Text("proxy host", f.proxy_host) + "$" +
            std::to_string(f.proxy_port) + "$" + Text("proxy user", f.proxy_user) + "$" +
            Text("proxy password", f.proxy_password) + "$" + (f.custom_lobby ? "1" : "0") + "$" +
            Text("lobby title", f.lobby_title) + "$" + Text("window caption", f.window_caption) + "$" +
            std::to_string(f.props_switch) + "$" + std::to_string(f.props_param) + "$";
    return line;
}

}  // namespace hovk::tools
