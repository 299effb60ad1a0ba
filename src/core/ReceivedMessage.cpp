// Bounded reads of a received message.
#include "core/ReceivedMessage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/Text.h"

namespace hovk {

namespace {

// A read outside the message names an offset that our code chose, so no input can cause it:
// carrying on would read another object's memory, and a run-time error would be taken for bad
// input by the traps.
[[noreturn]] void ReadOutsideMessage(int offset, int size) {
    std::fprintf(stderr, "hovk: a read of %d bytes at offset %d runs outside the %d-byte message\n", size, offset,
                 MessageSize);
    std::abort();
}

}  // namespace

ReceivedMessage::ReceivedMessage(const WireMessage& bytes, CommandRecord& header) : bytes_(bytes), header_(&header) {
    // The header is parsed once, here, and copied into the caller's record field by field. Only
    // the first ParamsOnWire parameters are overwritten; anything else the record holds keeps its
    // value.
    const CommandRecord read = ReadReceivedHeader(bytes);
    header.Command = read.Command;
    header.ByteA = read.ByteA;
    header.SeatBit = read.SeatBit;
    header.ByteC = read.ByteC;
    for (int i = 0; i < ParamsOnWire; ++i) header.Params[i] = read.Params[i];
}

// With a single byte the order flag makes no difference.
uint8_t ReceivedMessage::Byte(int offset) const { return static_cast<uint8_t>(Read(offset, 1, true)); }

uint64_t ReceivedMessage::Read(int offset, int size, bool big_endian) const {
    // Subtracting the size from MessageSize, instead of adding it to the offset, keeps a huge
    // offset from overflowing past the check.
    if (offset < 0 || offset > MessageSize - size) ReadOutsideMessage(offset, size);
    uint64_t value = 0;
    for (int i = 0; i < size; ++i) {
        // The most significant byte is always folded in first, so the bytes 01 02 give 258 in
        // big-endian order and 513 in little-endian.
        const int at = big_endian ? offset + i : offset + size - 1 - i;
        value = value << 8 | bytes_[static_cast<size_t>(at)];
    }
    return value;
}

// The start must lie inside the message, but the length may be anything: a negative one becomes 0
// and an overlong one stops at the message's end.
int ReceivedMessage::Clamped(int offset, int length) const {
    if (offset < 0 || offset >= MessageSize) ReadOutsideMessage(offset, 1);
    if (length < 0) return 0;
    return length < MessageSize - offset ? length : MessageSize - offset;
}

// The span views bytes_ without copying. Clamped runs before subspan, so a bad offset aborts there
// first.
std::span<const uint8_t> ReceivedMessage::Run(int offset, int count) const {
    return std::span<const uint8_t>(bytes_).subspan(static_cast<size_t>(offset), static_cast<size_t>(Clamped(offset, count)));
}

std::string ReceivedMessage::Text(int offset, int max_length) const { return GbkText(bytes_, offset, max_length); }

std::string ReceivedMessage::AccountName(int offset, int max_length) const {
    return AccountNameText(bytes_, offset, max_length);
}

// Stops at the first 0 and converts nothing, so the result need not be valid UTF-8.
std::string ReceivedMessage::RawText(int offset, int max_length) const {
    std::string text;
    for (uint8_t byte : Run(offset, max_length)) {
        if (byte == 0) break;
        text += static_cast<char>(byte);
    }
    return text;
}

std::string GbkText(const WireMessage& bytes, int offset, int max_length) {
    if (offset < 0 || offset >= MessageSize) ReadOutsideMessage(offset, 1);
    const int end = offset + std::clamp(max_length, 0, MessageSize - offset);
    std::string gbk;
    for (int i = offset; i < end && bytes[i] != 0;) {
        if (!IsGbkLeadByte(bytes[i])) {
            gbk += static_cast<char>(bytes[i++]);
            continue;
        }
        // A lead byte with no partner ends the text and is dropped: 41 B0 00 yields just "A".
        if (i + 1 >= MessageSize || bytes[i + 1] == 0) break;
        gbk += static_cast<char>(bytes[i]);
        gbk += static_cast<char>(bytes[i + 1]);
        i += 2;
    }
    return GbkToUtf8(gbk);
}

}  // namespace hovk
