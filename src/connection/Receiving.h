// Taking bytes from the socket into the receive ring, and decoding one whole message at a
// time into CurrentMessage and ReceivedHeader.
#pragma once

#include <string>
#include <vector>

#include "core/Client.h"

namespace hovk {

namespace MainForm {
// The socket's data event: every waiting byte goes to the receive ring, or to the proxy's
// reply buffer while the SOCKS5 handshake owns the socket. A full ring is fatal.
void Winsock1_DataArrival(Client& client);
// The peer closed the connection; the heartbeat's connection watch notices.
void Winsock1_Close(Client& client);
// Connecting failed or the connection broke; only the SOCKS5 handshake reacts, since the
// heartbeat's connection watch notices everything else.
void Winsock1_Error(Client& client, int number, const std::string& description);
}  // namespace MainForm

// Appends received game bytes to the receive ring. A full ring is fatal.
void AppendToReceiveRing(Client& client, const std::vector<uint8_t>& bytes);

// Consumes the whole message at ReceiveReadIndex (at least one must wait). Seat names, the
// ting offer and chat lines are handled here, before the dispatcher sees the message.
void DecodeReceivedMessage(Client& client);

}  // namespace hovk
