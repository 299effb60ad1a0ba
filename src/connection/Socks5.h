// Reaching the game server through a SOCKS5 proxy (RFC 1928, with the user/password method
// of RFC 1929): the greeting, the optional sign-in and the CONNECT, each judged when its
// whole reply has arrived; then the tunnel carries the game and the login goes out.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Client.h"

namespace hovk {

// How long the proxy may take to accept the connection before it counts as failed, and how
// long the handshake may take after that.
inline constexpr int64_t ProxyConnectTimeoutMs = 10'000;

// Connects to the proxy, waiting (responsively) for it to accept, and sends the greeting.
// Callers call it with the socket closed. A connection that takes up a lost one (`resume`)
// keeps the whole messages the lost one brought and that still wait to be taken.
// The server's address is found first: a server host without an IPv4 address, one in
// 0.0.0.0/8, or a server port that is not a port fails the CONNECT's step with no connection
// to the proxy at all. Every failure of the handshake says its cause in one line before the
// box, except a port field that was not a port, which was said when it was read.
void ConnectThroughProxy(Client& client, bool resume = false);
// Builds and sends the request that ProxyState says is due and advances to awaiting its reply.
void SendProxyRequest(Client& client);
// Judges the reply in ProxyBuffer once it is complete; nothing in the other states.
void HandleProxyReply(Client& client);
void ResetProxyBuffer(Client& client);
// Bytes that arrived while the handshake owns the socket.
void TakeProxyReplyBytes(Client& client, const std::vector<uint8_t>& bytes);
// The socket failed (`error` says why) or the proxy closed (no `error`) while a reply was
// awaited.
void ProxyConnectionLost(Client& client, const std::string& error = {});

// The requests, as they go on the wire.
std::vector<uint8_t> ProxyGreeting();
std::vector<uint8_t> ProxySignInRequest(const std::string& user, const std::string& password);
// The CONNECT request names the server by its IPv4 address and its port, high byte first.
std::vector<uint8_t> ProxyConnectRequest(const std::array<uint8_t, 4>& address, uint16_t port);

}  // namespace hovk
