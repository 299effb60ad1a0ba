// The message fields of the table server's scripts ("cmd=18 p3=1 stamp=0x5a01 text@16=..."),
// read by one parser that the table server and the tests share, so a script and a unit test
// describe a message in the same words. tools/README.md describes the syntax.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/WireMessage.h"

namespace hovk::tools {

// A word that cannot be read; the text says which and why.
class FieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Bytes at one offset of a message, from one field ("p3=1", "text@16=...").
struct ByteField {
    std::string source;  // the field as written, for reports
    int offset = 0;
    std::vector<uint8_t> bytes;
};

// A message to build, or the conditions a message must meet.
struct MessageSpec {
    std::vector<ByteField> fields;
    bool rest_zero = false;  // every byte no field names must be 0

    WireMessage Build() const;  // later fields overwrite earlier ones
    bool Matches(const WireMessage& message) const;
    // One line per field the message fails, empty when it matches.
    std::vector<std::string> Mismatches(const WireMessage& message) const;
};

// Blank-separated words; double quotes keep blanks and '#' inside a word and are removed;
// \" and \\ stand for themselves inside quotes. A '#' that starts a word outside quotes starts
// a comment that runs to the end.
std::vector<std::string> SplitWords(const std::string& text);

// A decimal or 0x hex number within min..max; `what` names it in the error.
int64_t ParseInteger(const std::string& text, int64_t min, int64_t max, const std::string& what);
// Pairs of hex digits; blanks, ':' and '_' between them are ignored.
std::vector<uint8_t> ParseHexBytes(const std::string& text, const std::string& what);
// The GBK bytes of UTF-8 text that GBK holds whole.
std::vector<uint8_t> ParseGbkText(const std::string& text, const std::string& what);

// Adds the message field `key`=`value` (written as `source`) to `spec`; false when `key`
// names no message field.
bool AddMessageField(MessageSpec& spec, const std::string& key, const std::string& value, const std::string& source);
// A whole line of message fields.
MessageSpec ParseMessageFields(const std::string& text);

// The GBK bytes of UTF-8 text ('?' for what GBK lacks).
std::vector<uint8_t> GbkBytes(const std::string& utf8);
// Bytes as two-digit lower-case hex, blank-separated.
std::string HexText(const std::vector<uint8_t>& bytes);

}  // namespace hovk::tools
