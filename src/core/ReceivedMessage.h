// One message from the server as the decoder and the handlers read it: the decoded header and
// bounded, typed reads of the 272 bytes. Offsets are ours, so a read that would run past the
// message is a fault in our code and stops the program on the spot; lengths and counts that
// come from the wire are clamped to the message instead.
#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <string>

#include "core/WireMessage.h"

namespace hovk {

class ReceivedMessage {
public:
    // Decodes the header of `bytes` into `header`, as the client takes a server's header:
    // the command from offset 3 alone, the seat's low four bits, and of each parameter its
    // low byte unless the command carries whole signed numbers. Params(4) and Params(5) never
    // travel and keep what the handlers left there. `header` must outlive the message.
    ReceivedMessage(const WireMessage& bytes, CommandRecord& header);

    // The decoded header; a handler may overwrite its fields for its own use.
    CommandRecord& Header() { return *header_; }
    const CommandRecord& Header() const { return *header_; }
    // The 272 bytes as they came, for whoever takes the message whole (the plug-in).
    const WireMessage& Bytes() const { return bytes_; }

    uint8_t Byte(int offset) const;
    // A 16-, 32- or 64-bit number, signed or not, high byte first or low byte first.
    template <std::integral T>
    T BigEndian(int offset) const {
        return static_cast<T>(Read(offset, sizeof(T), true));
    }
    template <std::integral T>
    T LittleEndian(int offset) const {
        return static_cast<T>(Read(offset, sizeof(T), false));
    }

    // Up to `count` bytes from `offset`, as many as the message holds.
    std::span<const uint8_t> Run(int offset, int count) const;

    // A GBK text field, decoded to UTF-8: the characters that start within `max_length` bytes
    // from `offset`, up to the first 0 byte. Whole characters only: a two-byte character whose
    // lead byte is the field's last byte takes its second byte from just past the field (chat
    // lines are read that way), and a lead byte whose second byte is 0 or beyond the message
    // ends the text without it. Bytes that are not GBK become U+FFFD.
    std::string Text(int offset, int max_length) const;

    // A player's account name, read as every account name is read (AccountNameText below).
    std::string AccountName(int offset, int max_length) const;

    // The raw bytes up to the first 0 byte within `max_length` bytes, one byte per character;
    // nothing is decoded.
    std::string RawText(int offset, int max_length) const;

private:
    uint64_t Read(int offset, int size, bool big_endian) const;
    // The bytes from `offset` that `length` may cover; `offset` itself must lie inside.
    int Clamped(int offset, int length) const;

    WireMessage bytes_;
    CommandRecord* header_;
};

// A GBK text field of a message, read as ReceivedMessage::Text reads it.
std::string GbkText(const WireMessage& bytes, int offset, int max_length);

// An account name, wherever a message names a player (the seat names, the profiles, the
// departures, the ready marks, the coin changes): GBK text read as ReceivedMessage::Text reads
// it, so that every such name compares with the others and with the own account from the
// command line, whatever characters it holds.
inline std::string AccountNameText(const WireMessage& bytes, int offset, int max_length) {
    return GbkText(bytes, offset, max_length);
}

}  // namespace hovk
