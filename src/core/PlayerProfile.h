// One player's record, as the server's player-info message describes it; four of them, by
// RelativeSeat (entry 0 the own player, or the watched player in watching mode).
#pragma once

#include <cstdint>
#include <string>

#include "core/FixedTable.h"
#include "core/WireMessage.h"

namespace hovk {

struct PlayerProfile {
    std::string DisplayName;
    std::string AvatarCode;
    uint8_t Gender = 0;  // 0 female, 1 male
    std::string Region;
    double Points = 0;
    double Credit = 0;
    double Coins = 0;
    double SpareFigure1 = 0;
    std::string LevelName;
    double SpareFigure2 = 0;
    double SpareFigure3 = 0;
    double SpareFigure4 = 0;
    int32_t LoginCount = 0;
    int32_t DropCount = 0;
    int32_t WinCount = 0;
    int32_t LossCount = 0;
    // Fields above this line describe the seat's occupant and are cleared when it is vacated.
    std::string AccountName;
    std::string Title;
    std::string VoiceGroup;    // "00" Mandarin voices, "27" dialect voices
    std::string VoiceVariant;  // "10", "20", "30" or "40"
    uint8_t VoiceStyle = 0;    // 2 female, 3 otherwise
    int16_t HandVisible = 0;
    double UserId = 0;
};

// Clears what describes the occupant (DisplayName .. LossCount); the account, title, voice
// and user number stay.
void ClearOccupant(PlayerProfile& profile);

using PlayerProfiles = FixedTable<PlayerProfile, 4>;

// Fills every field the player-info body carries (offsets 16..233 of `message`) and leaves
// VoiceStyle and HandVisible as they were. Text arrives in GBK and is kept as UTF-8; what is not
// GBK becomes U+FFFD. A 32-bit count of 2^31 or more reads as 2^31 - 1, and an empty avatar code
// as "m1".
void DecodePlayerProfile(PlayerProfile& profile, const WireMessage& message);

// Text of one byte per character, from `offset` up to the first 0 byte within `width` bytes; a
// byte of 0x80 or more is converted by itself, so it becomes U+FFFD. The avatar code and the
// voice fields are read this way; the account name is read as every account name is.
std::string SingleByteText(const WireMessage& message, int offset, int width);

// The portrait of an avatar code, 0..19: "m1".."m10" give 0..9, "w1".."w10" give 10..19, a number
// past 10 the gender's first portrait. A code that is not a letter and one or two digits, or
// whose number is 0, gives 0.
int16_t PortraitIndex(const std::string& avatar_code);

}  // namespace hovk
