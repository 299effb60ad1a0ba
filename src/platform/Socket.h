// The game's one TCP connection, with the behaviour of the desktop Winsock control the game
// code was written against: set RemoteHost and RemotePort, Connect, watch State, SendData,
// and take the bytes with GetData when OnDataArrival says they are there.
#pragma once

#include <sys/socket.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/EventLoop.h"

namespace hovk {

// The numbers are the control's own; game code compares State with Connected (7).
enum class SocketState {
    Closed = 0,
    Connecting = 6,
    Connected = 7,
    PeerClosing = 8,  // the peer has closed; received bytes can still be taken, then Close
    Error = 9,        // connecting or the connection failed; Close or Connect again
};

class Winsock {
public:
    explicit Winsock(EventLoop& loop);
    ~Winsock();
    Winsock(const Winsock&) = delete;
    Winsock& operator=(const Winsock&) = delete;

    // A host name or a dotted address, and a port (1..65535).
    std::string RemoteHost;
    int RemotePort = 0;

    // Starts connecting to RemoteHost:RemotePort and returns at once in state Connecting; a
    // socket that is not closed is closed first. The name is resolved here and may block
    // briefly. OnConnect or OnError follows from the loop, never from inside this call; a
    // failed connect's error says why without naming the host or the port.
    void Connect();
    void Connect(const std::string& host, int port);

    SocketState State() const { return state_; }
    // Which connection this is: it changes on every Connect and Close, so code that waits for
    // a connection it opened can tell whether that one is still the socket's.
    uint64_t Generation() const { return generation_; }
    // Why the socket is in state Error, as OnError says it; empty in every other state.
    const std::string& ErrorDescription() const { return error_description_; }

    // Writes the bytes now, as far as the kernel takes them, so they have left before any
    // blocking pause that follows; what it does not take goes out as soon as it can, in
    // order. False (nothing sent) unless Connected. A failing write turns the state to Error
    // at once and reports it through OnError from the loop.
    bool SendData(std::span<const uint8_t> bytes);

    // Every received byte not yet taken, oldest first; afterwards nothing waits.
    std::vector<uint8_t> GetData();
    size_t BytesReceived() const { return received_.size(); }

    // Closes the connection (unsent bytes are given one last try) and drops unread bytes;
    // State becomes Closed. No event follows.
    void Close();

    // Events, called from the loop. Each may Close or Connect this socket again.
    std::function<void()> OnConnect;
    std::function<void(size_t bytes_total)> OnDataArrival;  // bytes_total: all bytes waiting
    std::function<void()> OnClose;                           // the peer closed the connection
    std::function<void(int number, const std::string& description)> OnError;

private:
    struct Address {
        sockaddr_storage storage;
        socklen_t length;
    };

    void StartNextAddress();
    void OnReady(short revents);
    void FinishConnect();
    void ReadAvailable();
    void FlushQueue();
    void WatchFor(short events);
    void ReleaseFd();
    // Enters Error now; OnError runs from the loop unless the socket is closed or reused first.
    void FailLater(int number, const std::string& description);

    EventLoop& loop_;
    SocketState state_ = SocketState::Closed;
    int fd_ = -1;
    EventLoop::WatchId watch_ = 0;
    short watched_events_ = 0;
    std::vector<Address> addresses_;  // still to try while connecting
    int last_connect_error_ = 0;
    std::string error_description_;
    std::vector<uint8_t> received_;
    std::vector<uint8_t> unsent_;
    size_t unsent_offset_ = 0;
    // Changes on every Connect and Close, so events of an old connection are not delivered
    // to a new one; the token tells posted work whether this object still exists.
    uint64_t generation_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The first IPv4 address of a host name or a dotted address, resolved as Connect resolves a
// name (it may block briefly); nothing, with the reason in `reason`, when it has none.
std::optional<std::array<uint8_t, 4>> ResolveIPv4(const std::string& host, std::string& reason);

}  // namespace hovk
