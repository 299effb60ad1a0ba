// Taking bytes from the socket into the receive ring, and decoding one whole message at a
// time into a ReceivedMessage (and CurrentMessage and ReceivedHeader).
#pragma once

#include <string>
#include <vector>

#include "core/Client.h"
#include "core/ReceivedMessage.h"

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

// Consumes the whole message at ReceiveReadIndex (at least one must wait) and returns it for
// the dispatcher. Seat names, the ting offer and chat lines are handled here first: this is
// the first half of the one path a message takes, DispatchServerMessage (dispatch/Dispatch.h)
// the second. The message's header is the shared ReceivedHeader, its bytes are also kept in
// CurrentMessage.
ReceivedMessage DecodeReceivedMessage(Client& client);

}  // namespace hovk
