// One player's record, as the server's player-info message describes it; four of them, by
// RelativeSeat (entry 0 the own player, or the watched player in watching mode).
#pragma once

#include <cstdint>
#include <string>

#include "core/FixedTable.h"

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

}  // namespace hovk
