// Player records, and reading them from the server's player-info message.
#include "core/PlayerProfile.h"

#include <string_view>

#include "core/ReceivedMessage.h"
#include "platform/Text.h"

namespace hovk {

namespace {

// Where the profile lies in the player-info message: offset, and width of the text fields.
namespace ProfileField {
constexpr int DisplayName = 16, DisplayNameWidth = 32;
constexpr int AvatarCode = 48, AvatarCodeWidth = 16;
constexpr int Gender = 64;
constexpr int Region = 72, RegionWidth = 8;
constexpr int Points = 80;
constexpr int Credit = 88;
constexpr int Coins = 96;
constexpr int SpareFigure1 = 104;
constexpr int LevelName = 112, LevelNameWidth = 16;
constexpr int SpareFigure2 = 128;
constexpr int SpareFigure3 = 136;
constexpr int SpareFigure4 = 144;
constexpr int LoginCount = 152;
constexpr int DropCount = 156;
constexpr int WinCount = 160;
constexpr int LossCount = 164;
constexpr int AccountName = 168, AccountNameWidth = 16;
constexpr int Title = 184, TitleWidth = 24;
constexpr int VoiceGroup = 210, VoiceGroupWidth = 8;
constexpr int VoiceVariant = 218, VoiceVariantWidth = 8;
constexpr int UserId = 226;
}  // namespace ProfileField

constexpr std::string_view Replacement = "\xEF\xBF\xBD";

uint8_t At(const WireMessage& message, int offset) { return message[static_cast<size_t>(offset)]; }

// One GBK character of one or two bytes. Bytes that do not make exactly one character (a
// stray lead byte, a pair outside the code page, a lead byte before a 0) become one U+FFFD, so
// a field never gains a NUL or a character from a byte it does not own.
std::string GbkCharacter(const WireMessage& message, int offset, int length) {
    const std::string_view bytes(reinterpret_cast<const char*>(message.data()) + offset, static_cast<size_t>(length));
    if (length == 1 && At(message, offset) < 0x80) return std::string(bytes);
    std::string text = GbkToUtf8(bytes);
    if (text.empty() || Utf8CharCount(text) != 1) return std::string(Replacement);
    return text;
}

// A single-byte character stands alone; a lead byte takes the next byte with it, whatever that
// byte is, except in the field's last place, where it stands alone too.
std::string MixedText(const WireMessage& message, int offset, int width) {
    std::string text;
    for (int j = 0; j < width && At(message, offset + j) != 0;) {
        const int length = At(message, offset + j) < 0x80 || j == width - 1 ? 1 : 2;
        text += GbkCharacter(message, offset + j, length);
        j += length;
    }
    return text;
}

// Pairs of bytes, each one character, up to a pair that starts with 0. A pair that starts with
// a single-byte character is read as one or two such characters.
std::string DoubleByteText(const WireMessage& message, int offset, int width) {
    std::string text;
    for (int j = 0; j + 1 < width && At(message, offset + j) != 0; j += 2) {
        if (At(message, offset + j) >= 0x80) {
            text += GbkCharacter(message, offset + j, 2);
            continue;
        }
        text += GbkCharacter(message, offset + j, 1);
        if (At(message, offset + j + 1) != 0) text += GbkCharacter(message, offset + j + 1, 1);
    }
    return text;
}

// Unsigned and little-endian, folded from the most significant byte down as the value is
// built in floating point, so a two's-complement negative number reads as 2^63 or more.
double Figure64(const WireMessage& message, int offset) {
    double value = 0;
    for (int k = 7; k >= 0; --k) value = value * 256 + At(message, offset + k);
    return value;
}

// A count past the signed range is not negative: it stops at the largest one.
int32_t Count32(const WireMessage& message, int offset) {
    uint32_t value = 0;
    for (int k = 3; k >= 0; --k) value = value << 8 | At(message, offset + k);
    return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

}  // namespace

void ClearOccupant(PlayerProfile& profile) {
    PlayerProfile cleared;
    cleared.AccountName = std::move(profile.AccountName);
    cleared.Title = std::move(profile.Title);
    cleared.VoiceGroup = std::move(profile.VoiceGroup);
    cleared.VoiceVariant = std::move(profile.VoiceVariant);
    cleared.VoiceStyle = profile.VoiceStyle;
    cleared.HandVisible = profile.HandVisible;
    cleared.UserId = profile.UserId;
    profile = std::move(cleared);
}

std::string SingleByteText(const WireMessage& message, int offset, int width) {
    std::string text;
    for (int j = 0; j < width && At(message, offset + j) != 0; ++j) text += GbkCharacter(message, offset + j, 1);
    return text;
}

void DecodePlayerProfile(PlayerProfile& profile, const WireMessage& message) {
    namespace F = ProfileField;
    profile.DisplayName = MixedText(message, F::DisplayName, F::DisplayNameWidth);
    profile.AvatarCode = SingleByteText(message, F::AvatarCode, F::AvatarCodeWidth);
    if (profile.AvatarCode.empty()) profile.AvatarCode = "m1";
    profile.Gender = At(message, F::Gender);
    profile.Region = DoubleByteText(message, F::Region, F::RegionWidth);
    profile.Points = Figure64(message, F::Points);
    profile.Credit = Figure64(message, F::Credit);
    profile.Coins = Figure64(message, F::Coins);
    profile.SpareFigure1 = Figure64(message, F::SpareFigure1);
    profile.LevelName = DoubleByteText(message, F::LevelName, F::LevelNameWidth);
    profile.SpareFigure2 = Figure64(message, F::SpareFigure2);
    profile.SpareFigure3 = Figure64(message, F::SpareFigure3);
    profile.SpareFigure4 = Figure64(message, F::SpareFigure4);
    profile.LoginCount = Count32(message, F::LoginCount);
    profile.DropCount = Count32(message, F::DropCount);
    profile.WinCount = Count32(message, F::WinCount);
    profile.LossCount = Count32(message, F::LossCount);
    profile.AccountName = AccountNameText(message, F::AccountName, F::AccountNameWidth);
    profile.Title = DoubleByteText(message, F::Title, F::TitleWidth);
    profile.VoiceGroup = SingleByteText(message, F::VoiceGroup, F::VoiceGroupWidth);
    profile.VoiceVariant = SingleByteText(message, F::VoiceVariant, F::VoiceVariantWidth);
    profile.UserId = Figure64(message, F::UserId);
}

int16_t PortraitIndex(const std::string& avatar_code) {
    const size_t letter = Utf8CharLength(avatar_code, 0);
    const std::string_view number = std::string_view(avatar_code).substr(letter);
    if (letter == 0 || number.empty() || number.size() > 2) return 0;
    int16_t n = 0;
    for (char digit : number) {
        if (digit < '0' || digit > '9') return 0;
        n = static_cast<int16_t>(n * 10 + (digit - '0'));
    }
    if (n == 0) return 0;
    int16_t index = static_cast<int16_t>(n - 1);
    if (index >= 10) index = 0;
    if (avatar_code[0] == 'w') index = static_cast<int16_t>(index + 10);
    return index;
}

}  // namespace hovk
