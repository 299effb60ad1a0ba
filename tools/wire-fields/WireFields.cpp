// Reading and matching message fields.
#include "WireFields.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <sstream>

#include "platform/Text.h"

namespace hovk::tools {

namespace {

// Turns text such as "cmd=18 p3=1" into bytes at fixed message offsets, then uses those either to
// build a message or to check one. A line is split into words, each word is split at its '=', and
// AddMessageField converts the value and appends a ByteField to the MessageSpec. Build writes the
// collected fields into a zeroed message, while Mismatches compares them with a given one. Text
// that cannot be read is reported by throwing FieldError through this helper, so callers get
// either a complete result or an exception.
[[noreturn]] void Fail(const std::string& what) { throw FieldError(what); }

// The cast keeps the low 16 bits, so a negative value comes out in two's complement: -2 gives ff
// fe. Callers check the range first, since a larger value would be cut silently.
std::vector<uint8_t> BigEndian16(int64_t value) {
    const auto bits = static_cast<uint16_t>(value);
    return {static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits & 0xFF)};
}

// A number of `bits` bits (32 or 64), signed or unsigned, as its little-endian bytes: a
// negative value is written in two's complement, so -1 and the largest unsigned value are the
// same bytes.
std::vector<uint8_t> LittleEndian(const std::string& text, int bits, const std::string& what) {
    // The sign is taken off here because the digits are parsed as an unsigned number, which lets
    // 64-bit values above the signed maximum through. A second '-' is then refused as not a
    // number.
    const bool negative = text.starts_with("-");
    const std::string digits = negative ? text.substr(1) : text;
    int base = 10;
    size_t skip = 0;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) base = 16, skip = 2;
    uint64_t magnitude = 0;
    const char* begin = digits.data() + skip;
    const char* end = digits.data() + digits.size();
    auto [ptr, ec] = std::from_chars(begin, end, magnitude, base);
    // An overflowing number still has its digits consumed, so ptr reaches end and the range check
    // below reports it as not fitting instead of as malformed.
    if (begin == end || ec == std::errc::invalid_argument || ptr != end)
        Fail(what + ": \"" + text + "\" is not a number");
    // Shifting a 64-bit value by 64 is undefined, so the 64-bit maximum is written out separately.
    const uint64_t unsigned_max = bits == 64 ? ~0ull : (1ull << bits) - 1;
    const uint64_t negative_max = 1ull << (bits - 1);  // the magnitude of the lowest signed value
    if (ec == std::errc::result_out_of_range || magnitude > (negative ? negative_max : unsigned_max))
        Fail(what + ": " + text + " does not fit " + std::to_string(bits) + " bits");
    // Negating in unsigned arithmetic also works for the lowest signed value, whose magnitude has
    // no signed counterpart. For "-1" in 32 bits this gives all ones, and the loop below takes the
    // low four bytes: ff ff ff ff.
    const uint64_t value = negative ? ~magnitude + 1 : magnitude;
    std::vector<uint8_t> bytes;
    for (int i = 0; i < bits / 8; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return bytes;
}

}  // namespace

// Scans once with two flags: quoted is set between double quotes, and in_word is set once a word
// has begun, even if it has no characters yet. Quotes do not end a word, so text@16="a b" stays
// one word, text@16=a b.
std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    bool in_word = false, quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (quoted) {
            // A backslash before any other character, or outside quotes, is kept as an ordinary
            // character.
            if (ch == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
                word += text[++i];
            } else if (ch == '"') {
                quoted = false;
            } else {
                word += ch;
            }
        } else if (ch == '"') {
            // Setting in_word here makes "" on its own an empty word instead of nothing.
            quoted = in_word = true;
        } else if (ch == '#' && !in_word) {
            break;
        } else if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') {
            if (in_word) words.push_back(word);
            word.clear();
            in_word = false;
        } else {
            word += ch;
            in_word = true;
        }
    }
    if (quoted) Fail("unclosed quote");
    if (in_word) words.push_back(word);
    return words;
}

int64_t ParseInteger(const std::string& text, int64_t min, int64_t max, const std::string& what) {
    int64_t value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    bool negative = false;
    if (begin != end && *begin == '-') {
        negative = true;
        ++begin;
    }
    int base = 10;
    // Needs a digit after the prefix: a bare "0x" is read as decimal, stops at the 'x' and is
    // refused.
    if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
        base = 16;
        begin += 2;
    }
    auto [ptr, ec] = std::from_chars(begin, end, value, base);
    if (begin == end || ec != std::errc() || ptr != end) Fail(what + ": \"" + text + "\" is not a number");
    if (negative) value = -value;
    if (value < min || value > max)
        Fail(what + ": " + text + " is outside " + std::to_string(min) + ".." + std::to_string(max));
    return value;
}

// Separators are dropped before the digits are paired, so "1 23 4" reads as 12 34. Only the total
// count has to be even, and an empty value is refused.
std::vector<uint8_t> ParseHexBytes(const std::string& text, const std::string& what) {
    std::string digits;
    for (char ch : text) {
        if (ch == ' ' || ch == ':' || ch == '_') continue;
        if (!std::isxdigit(static_cast<unsigned char>(ch))) Fail(what + ": '" + std::string(1, ch) + "' is not a hex digit");
        digits += ch;
    }
    if (digits.empty() || digits.size() % 2 != 0) Fail(what + ": needs whole bytes of two hex digits");
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < digits.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Converts to GBK and back and demands the same text, so a character replaced by '?' shows up as a
// difference, while a '?' written in the script passes.
std::vector<uint8_t> ParseGbkText(const std::string& text, const std::string& what) {
    // The conversion stands in '?' for what GBK cannot hold; a script must say what it means.
    const std::vector<uint8_t> bytes = GbkBytes(text);
    if (GbkToUtf8(std::string(bytes.begin(), bytes.end())) != text)
        Fail(what + ": the text is not UTF-8 or has a character GBK lacks");
    return bytes;
}

// Each branch sets an offset and bytes, and the shared check at the end keeps them inside the
// message. The spec changes only once a field is accepted. An unknown key returns false instead of
// throwing, so the caller decides what it means; a known key with a bad value throws.
bool AddMessageField(MessageSpec& spec, const std::string& key, const std::string& value, const std::string& source) {
    ByteField field{source, 0, {}};
    const auto single = [&](int offset) {
        field.offset = offset;
        field.bytes = {static_cast<uint8_t>(ParseInteger(value, 0, 255, key))};
    };
    if (key == "cmd") {
        single(WireOffset::Command);
    } else if (key == "cmdhi") {
        single(WireOffset::CommandHigh);
    } else if (key == "a") {
        single(WireOffset::ByteA);
    } else if (key == "seat") {
        single(WireOffset::SeatBit);
    } else if (key == "c") {
        single(WireOffset::ByteC);
    } else if (key.size() == 2 && key[0] == 'p' && key[1] >= '0' && key[1] <= '3') {
        field.offset = WireOffset::Params + 2 * (key[1] - '0');
        // The range covers both signed and unsigned 16-bit spellings: p0=-1 and p0=65535 both give
        // ff ff.
        field.bytes = BigEndian16(ParseInteger(value, -32768, 65535, key));
    } else if (key == "stamp") {
        field.offset = WireOffset::SessionStamp;
        field.bytes = BigEndian16(ParseInteger(value, 0, 65535, key));
    } else if (key == "ticket") {
        const auto ticket = static_cast<uint32_t>(ParseInteger(value, 0, 0xFFFFFFFFll, key));
        field.offset = WireOffset::RejoinTicket;
        // The ticket is stored low byte first, unlike stamp and p0 to p3: 0x01020304 becomes 04 03
        // 02 01.
        for (int i = 0; i < 4; ++i) field.bytes.push_back(static_cast<uint8_t>(ticket >> (8 * i)));
    } else if (key == "rest") {
        // Compared as text, so rest=0x0 is refused too. It sets a flag and returns early because
        // it has no bytes of its own to place.
        if (value != "0") Fail("rest: only rest=0 is known");
        spec.rest_zero = true;
        return true;
    } else if (key.starts_with("le32@") || key.starts_with("le64@")) {
        const int bits = key[2] == '3' ? 32 : 64;
        field.offset = static_cast<int>(ParseInteger(key.substr(5), 0, MessageSize - 1, "offset"));
        field.bytes = LittleEndian(value, bits, key);
    } else if (key.starts_with("@") || key.starts_with("text@")) {
        const bool text = key.starts_with("text@");
        const std::string at = key.substr(text ? 5 : 1);
        field.offset = static_cast<int>(ParseInteger(at, 0, MessageSize - 1, "offset"));
        // Non-empty text gets no ending zero, so an expected text@16=ab also matches a message
        // where more text follows, unless rest=0 or another field covers the next byte.
        field.bytes = text ? ParseGbkText(value, key) : ParseHexBytes(value, key);
        // An empty text is a text all the same: the zero byte that ends it, so that a script
        // can pass "no text" through a variable and an expect still checks the field.
        if (text && field.bytes.empty()) field.bytes.push_back(0);
        if (field.bytes.empty()) Fail(key + ": no bytes");
    } else {
        return false;
    }
    // The offset alone was checked against the message size; this catches a value that starts
    // inside and ends outside, such as le64@ at the last byte. Build and Mismatches index without
    // checks and rely on it.
    if (field.offset + static_cast<int>(field.bytes.size()) > MessageSize)
        Fail(source + ": runs past the end of the " + std::to_string(MessageSize) + "-byte message");
    spec.fields.push_back(std::move(field));
    return true;
}

MessageSpec ParseMessageFields(const std::string& text) {
    MessageSpec spec;
    for (const std::string& word : SplitWords(text)) {
        // The first '=' separates key and value, so a value may contain further ones.
        const size_t eq = word.find('=');
        if (eq == std::string::npos || eq == 0) Fail("\"" + word + "\" is no message field (write KEY=VALUE)");
        if (!AddMessageField(spec, word.substr(0, eq), word.substr(eq + 1), word))
            Fail("\"" + word.substr(0, eq) + "\" is no message field");
    }
    return spec;
}

std::vector<uint8_t> GbkBytes(const std::string& utf8) {
    const std::string gbk = Utf8ToGbk(utf8);
    return std::vector<uint8_t>(gbk.begin(), gbk.end());
}

std::string HexText(const std::vector<uint8_t>& bytes) {
    std::string out;
    // Room for the blank, two digits and the terminating zero.
    char buffer[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buffer, sizeof buffer, i ? " %02x" : "%02x", bytes[i]);
        out += buffer;
    }
    return out;
}

WireMessage MessageSpec::Build() const {
    // Starts from zeros, so bytes no field names are 0 whether or not rest_zero is set.
    WireMessage message{};
    for (const auto& field : fields)
        for (size_t i = 0; i < field.bytes.size(); ++i) message[field.offset + i] = field.bytes[i];
    return message;
}

// Each field is compared on its own, so two overlapping fields with different bytes cannot both
// match, although Build accepts them and lets the later one win.
std::vector<std::string> MessageSpec::Mismatches(const WireMessage& message) const {
    std::vector<std::string> out;
    std::vector<bool> named(MessageSize, false);
    for (const auto& field : fields) {
        std::vector<uint8_t> got(message.begin() + field.offset, message.begin() + field.offset + field.bytes.size());
        // Marked even when the field differs, so the rest=0 pass does not report the same byte
        // again.
        for (size_t i = 0; i < field.bytes.size(); ++i) named[field.offset + i] = true;
        if (got != field.bytes) {
            std::ostringstream line;
            line << field.source << " (offset " << field.offset;
            // The range is inclusive: four bytes at offset 16 print as 16..19.
            if (field.bytes.size() > 1) line << ".." << field.offset + field.bytes.size() - 1;
            line << "): expected " << HexText(field.bytes) << ", got " << HexText(got);
            out.push_back(line.str());
        }
    }
    if (rest_zero) {
        for (int i = 0; i < MessageSize; ++i) {
            if (!named[i] && message[i] != 0) {
                char buffer[64];
                std::snprintf(buffer, sizeof buffer, "rest=0: offset %d is %02x", i, message[i]);
                out.push_back(buffer);
            }
        }
    }
    return out;
}

bool MessageSpec::Matches(const WireMessage& message) const { return Mismatches(message).empty(); }

}  // namespace hovk::tools
