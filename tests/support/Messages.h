// Server messages for tests, written in the table server's own field words (tools/README.md)
// through the parser the table server reads its scripts with, so a test and a script spell a
// message the same way: Message("cmd=18 p3=1 stamp=0x5a01 text@16=\"http://x\"").
#pragma once

#include <array>
#include <string>

#include "WireFields.h"
#include "core/WireMessage.h"

namespace hovk::test {

// The message the fields build; every byte they do not name is 0. A field that cannot be read
// throws tools::FieldError, which fails the test with its text.
inline WireMessage Message(const std::string& fields) { return tools::ParseMessageFields(fields).Build(); }

// A server message with the fields the tests care about most.
inline WireMessage ServerMessage(int command, uint8_t seat_bit = 0, std::array<uint8_t, 2> stamp = {0, 0}) {
    WireMessage message{};
    message[WireOffset::Command] = static_cast<uint8_t>(command);
    message[WireOffset::SeatBit] = seat_bit;
    WriteSessionStamp(message, stamp);
    return message;
}

}  // namespace hovk::test
