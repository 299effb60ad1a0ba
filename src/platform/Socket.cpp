// The TCP connection on the event loop.
#include "platform/Socket.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace hovk {

namespace {

// More than this per readiness call and the loop gets a turn before we read on.
constexpr size_t MaxReadPerCall = 1 << 20;

std::string ErrorText(int number) { return std::strerror(number); }

}  // namespace

Winsock::Winsock(EventLoop& loop) : loop_(loop) {}

Winsock::~Winsock() { Close(); }

void Winsock::Connect(const std::string& host, int port) {
    RemoteHost = host;
    RemotePort = port;
    Connect();
}

void Winsock::Connect() {
    Close();
    // Close above has already advanced the number once, so a Connect moves it by two, for example
    // from 4 to 6. Code comparing generations may rely only on a difference, not on a step of one.
    ++generation_;
    state_ = SocketState::Connecting;
    last_connect_error_ = 0;
    if (RemotePort < 1 || RemotePort > 65535) {
        FailLater(EINVAL, "the port is not from 1 to 65535");
        return;
    }
    if (RemoteHost.empty()) {
        FailLater(EINVAL, "no host is named");
        return;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(RemoteHost.c_str(), std::to_string(RemotePort).c_str(), &hints, &found);
    if (rc != 0) {
        FailLater(EHOSTUNREACH, ::gai_strerror(rc));
        return;
    }
    for (addrinfo* a = found; a; a = a->ai_next) {
        // An address longer than the storage would overrun the copy below, so it is passed over.
        if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
        Address address{};
        std::memcpy(&address.storage, a->ai_addr, a->ai_addrlen);
        address.length = a->ai_addrlen;
        addresses_.push_back(address);
    }
    ::freeaddrinfo(found);
    StartNextAddress();
}

// Takes addresses off the front of the list until one socket connects or starts connecting, then
// leaves the rest for FinishConnect, which calls back here if that attempt fails. When the list
// runs out, the latest recorded error is the one reported.
void Winsock::StartNextAddress() {
    // A name can stand for several addresses (localhost: ::1 and 127.0.0.1); the server may
    // listen on only one of them, so each is tried in turn before the connect counts as failed.
    while (!addresses_.empty()) {
        // Copied by value, because the erase below would leave a reference pointing at the next
        // entry.
        const Address address = addresses_.front();
        addresses_.erase(addresses_.begin());
        const int fd = ::socket(address.storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            last_connect_error_ = errno;
            continue;
        }
        // Messages are small and one goes out per tick; Nagle's delay would hold one back in
        // the kernel through a blocking pause.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // A non-blocking connect normally answers EINPROGRESS. Its outcome is known once the
        // socket turns writable, hence the watch for POLLOUT; an immediate success takes the same
        // route, so OnConnect still comes from the loop.
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length) == 0 ||
            errno == EINPROGRESS) {
            fd_ = fd;
            WatchFor(POLLOUT);
            return;
        }
        last_connect_error_ = errno;
        ::close(fd);
    }
    // EHOSTUNREACH stands in when no attempt left an error, as when the lookup gave no usable
    // address.
    const int number = last_connect_error_ ? last_connect_error_ : EHOSTUNREACH;
    FailLater(number, ErrorText(number));
}

// Adds a watch when there is none and otherwise only changes its events. The watch stays bound to
// the descriptor it was added for, so ReleaseFd must run before fd_ is given another socket.
void Winsock::WatchFor(short events) {
    if (events == watched_events_ && watch_ != 0) return;
    watched_events_ = events;
    if (watch_ == 0)
        watch_ = loop_.WatchFd(fd_, events, [this](short revents) { OnReady(revents); });
    else
        loop_.SetWatchEvents(watch_, events);
}

// The watch goes before the descriptor is closed: the system may hand the same number to the next
// socket opened, and a leftover watch would then apply to that one. Calling this with nothing open
// is harmless.
void Winsock::ReleaseFd() {
    if (watch_ != 0) loop_.Unwatch(watch_);
    watch_ = 0;
    watched_events_ = 0;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void Winsock::OnReady(short revents) {
    if (state_ == SocketState::Connecting) {
        FinishConnect();
        return;
    }
    if (state_ != SocketState::Connected) return;
    if (revents & POLLOUT) FlushQueue();
    // The state is tested again because FlushQueue can fail and release the descriptor. Hang-ups
    // and errors go to ReadAvailable too, where recv tells which of them happened.
    if (state_ == SocketState::Connected && (revents & (POLLIN | POLLHUP | POLLERR))) ReadAvailable();
}

void Winsock::FinishConnect() {
    int error = 0;
    socklen_t length = sizeof error;
    // Writability alone does not mean success; SO_ERROR holds the result of the pending connect, 0
    // if it worked.
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    if (error != 0) {
        ReleaseFd();
        last_connect_error_ = error;
        StartNextAddress();
        return;
    }
    addresses_.clear();
    state_ = SocketState::Connected;
    WatchFor(unsent_.empty() ? POLLIN : POLLIN | POLLOUT);
    // Nothing may follow this call, as the handler can close or reconnect the socket.
    if (OnConnect) OnConnect();
}

void Winsock::ReadAvailable() {
    const size_t before = received_.size();
    bool peer_closed = false;
    int error = 0;
    uint8_t buffer[65536];
    // The limit is tested before each read, so one call can pass it by up to one buffer less a
    // byte.
    while (received_.size() - before < MaxReadPerCall) {
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n > 0) {
            received_.insert(received_.end(), buffer, buffer + n);
        } else if (n == 0) {
            peer_closed = true;
            break;
        } else if (errno == EINTR) {
            continue;
        } else {
            // EAGAIN only means that the kernel has no more bytes for now, so error stays 0 and
            // the connection goes on.
            if (errno != EAGAIN && errno != EWOULDBLOCK) error = errno;
            break;
        }
    }
    // The state settles before any handler runs: a handler that waits inside the loop must
    // not be told about the same close twice.
    if (error != 0) {
        ReleaseFd();
        unsent_.clear();
        state_ = SocketState::Error;
        error_description_ = ErrorText(error);
    } else if (peer_closed) {
        // A stream at its end stays readable, so a watch left in place would wake the loop over
        // and over. The descriptor itself remains open until Close or Connect.
        if (watch_ != 0) loop_.Unwatch(watch_);
        watch_ = 0;
        watched_events_ = 0;
        state_ = SocketState::PeerClosing;
    }
    const std::weak_ptr<int> alive = alive_;
    const uint64_t generation = generation_;
    // The token is tested first, since generation_ can be read only while the object exists.
    auto still_current = [&] { return !alive.expired() && generation == generation_; };
    // Bytes that came before a close or an error are announced ahead of it, and they stay in
    // received_ for GetData.
    if (received_.size() > before && OnDataArrival) {
        OnDataArrival(received_.size());
        if (!still_current()) return;
    }
    if (error != 0) {
        if (OnError) OnError(error, ErrorText(error));
    } else if (peer_closed) {
        if (OnClose) OnClose();
    }
}

void Winsock::FlushQueue() {
    while (unsent_offset_ < unsent_.size()) {
        const ssize_t n = ::send(fd_, unsent_.data() + unsent_offset_, unsent_.size() - unsent_offset_,
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            unsent_offset_ += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            const int number = n < 0 ? errno : EPIPE;
            FailLater(number, ErrorText(number));
            return;
        }
    }
    // POLLOUT is watched only while bytes are left over; an idle socket is nearly always writable
    // and would keep the loop spinning.
    if (unsent_offset_ == unsent_.size()) {
        unsent_.clear();
        unsent_offset_ = 0;
        WatchFor(POLLIN);
    } else {
        WatchFor(POLLIN | POLLOUT);
    }
}

bool Winsock::SendData(std::span<const uint8_t> bytes) {
    if (state_ != SocketState::Connected) return false;
    // Sent bytes are cut off the front only once they are more than half the buffer: with 100
    // bytes and 60 sent, 40 are moved down, but with 50 sent nothing moves. This keeps a slow
    // connection from shifting the whole queue at each call.
    if (unsent_offset_ > 0 && unsent_offset_ * 2 > unsent_.size()) {
        unsent_.erase(unsent_.begin(), unsent_.begin() + static_cast<std::ptrdiff_t>(unsent_offset_));
        unsent_offset_ = 0;
    }
    unsent_.insert(unsent_.end(), bytes.begin(), bytes.end());
    FlushQueue();
    // True means that the bytes were sent or queued, not that the peer has them.
    return state_ == SocketState::Connected;
}

std::vector<uint8_t> Winsock::GetData() {
    std::vector<uint8_t> out;
    out.swap(received_);
    return out;
}

void Winsock::Close() {
    // A single send that cannot block; whatever the kernel refuses here is dropped with the queue.
    if (fd_ >= 0 && state_ == SocketState::Connected && unsent_offset_ < unsent_.size())
        ::send(fd_, unsent_.data() + unsent_offset_, unsent_.size() - unsent_offset_, MSG_NOSIGNAL | MSG_DONTWAIT);
    ReleaseFd();
    received_.clear();
    unsent_.clear();
    unsent_offset_ = 0;
    addresses_.clear();
    state_ = SocketState::Closed;
    error_description_.clear();
    ++generation_;
}

void Winsock::FailLater(int number, const std::string& description) {
    ReleaseFd();
    unsent_.clear();
    unsent_offset_ = 0;
    addresses_.clear();
    state_ = SocketState::Error;
    error_description_ = description;
    const std::weak_ptr<int> alive = alive_;
    const uint64_t generation = generation_;
    loop_.Post([this, alive, generation, number, description] {
        // A Close, Connect or destruction since the post makes this report stale, and it is
        // dropped.
        if (alive.expired() || generation != generation_) return;
        if (OnError) OnError(number, description);
    });
}

std::optional<std::array<uint8_t, 4>> ResolveIPv4(const std::string& host, std::string& reason) {
    if (host.empty()) {
        reason = "no host is named";
        return std::nullopt;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0 || !found) {
        reason = rc != 0 ? ::gai_strerror(rc) : "it has no IPv4 address";
        if (found) ::freeaddrinfo(found);
        return std::nullopt;
    }
    std::array<uint8_t, 4> address{};
    std::memcpy(address.data(), &reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr, 4);
    ::freeaddrinfo(found);
    return address;
}

}  // namespace hovk
