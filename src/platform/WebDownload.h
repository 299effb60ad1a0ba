// Reads http and https addresses in the background of the one event loop, for controls that
// take a picture from the web. A read ends exactly once: with the body, or with nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/EventLoop.h"

namespace hovk {

class WebDownload {
public:
    struct Limits {
        // A body that is announced or arrives longer than this fails the read at once.
        size_t max_bytes = 0;
        // From the start to the last byte, on the loop's clock.
        int timeout_ms = 30000;
    };
    // The body, or nothing when the address could not be reached, the server answered other
    // than 2xx (after its redirections), the body outgrew the limit or the time ran out.
    using Done = std::function<void(std::optional<std::vector<uint8_t>> body)>;

    explicit WebDownload(EventLoop& loop);
    // Reads under way are abandoned and report nothing.
    ~WebDownload();
    WebDownload(const WebDownload&) = delete;
    WebDownload& operator=(const WebDownload&) = delete;

    // An http or https address with a host.
    static bool IsWebAddress(const std::string& address);

    // Starts reading `address` beside the reads already under way. `done` runs later from the
    // loop, never from inside this call. False, with nothing to follow, when `address` is not
    // a web address.
    bool Start(const std::string& address, Limits limits, Done done);

    // Reads still under way.
    size_t Pending() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace hovk
