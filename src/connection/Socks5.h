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
void ConnectThroughProxy(Client& client, bool resume = false);
// Builds and sends the request that ProxyState says is due and advances to awaiting its reply.
// A server host that has no IPv4 address, or a server port that is not a port, fails the
// CONNECT's step before anything is sent.
void SendProxyRequest(Client& client);
// Judges the reply in ProxyBuffer once it is complete; nothing in the other states.
void HandleProxyReply(Client& client);
void ResetProxyBuffer(Client& client);
// Bytes that arrived while the handshake owns the socket.
void TakeProxyReplyBytes(Client& client, const std::vector<uint8_t>& bytes);
// The socket failed or the proxy closed while a reply was awaited.
void ProxyConnectionLost(Client& client);

// The requests, as they go on the wire.
std::vector<uint8_t> ProxyGreeting();
std::vector<uint8_t> ProxySignInRequest(const std::string& user, const std::string& password);
// The CONNECT request names the server by its IPv4 address and its port, high byte first.
std::vector<uint8_t> ProxyConnectRequest(const std::array<uint8_t, 4>& address, uint16_t port);

}  // namespace hovk
