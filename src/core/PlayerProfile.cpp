// Player records.
#include "core/PlayerProfile.h"

namespace hovk {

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

}  // namespace hovk
