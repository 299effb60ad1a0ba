// The send and receive rings between the game code and the socket: every outgoing message
// is queued here and leaves one per heartbeat tick; received bytes wait here until a tick
// takes one whole message.
#pragma once

#include <cstdint>

#include "core/Client.h"
#include "core/WireMessage.h"

namespace hovk {

// Builds one message from `record` and queues it. A negative parameter travels as its two's
// complement, and the caller's record is left holding it plus 32768. A chat record takes its
// text from OutgoingChat (and queues nothing while that is empty); a claim takes ClaimExtra.
void SendCommand(Client& client, CommandRecord& record);
// Queues a message built elsewhere; only the session stamp is written into it (and into the
// caller's copy).
void QueueRawMessage(Client& client, WireMessage& message);
// Both rings start empty again; queued messages are dropped. Before every new connection.
void ResetRingIndexes(Client& client);
// Before a connection that takes up a lost one: the receive ring keeps the whole messages
// still waiting in it, dropping only the part of one that the loss cut off, and the send ring
// keeps what was queued, a move the player made just before or during the loss among it; the
// heartbeat sends it once the reconnect login is out.
void ResetRingsKeepingWholeMessages(Client& client);

// Bytes waiting between a read and a write index of a ring.
int32_t RingBytesWaiting(int32_t read_index, int32_t write_index);
inline bool WholeMessageWaiting(int32_t read_index, int32_t write_index) {
    return RingBytesWaiting(read_index, write_index) >= MessageSize;
}
// Takes the whole message at `read_index` out of `ring` and advances the index past it.
WireMessage TakeMessage(const ByteRing& ring, int32_t& read_index);
// The command byte of the whole message `n` places behind the one at `read_index`.
uint8_t CommandBehind(const ByteRing& ring, int32_t read_index, int n);
// Moves the whole message `n` places behind the one at `read_index` to `read_index`; the
// messages it passes keep their order behind it.
void MoveToHead(ByteRing& ring, int32_t read_index, int n);

}  // namespace hovk
