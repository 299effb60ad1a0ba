// The watched table's seating: who sits where as seen from the watched player, the dealer, the
// wall cursors and the seat panels.
#include "watch/WatchSeating.h"

#include "core/PlayerProfile.h"
#include "media/PictureResources.h"
#include "results/ResultWindows.h"
#include "table/SetupAnimations.h"

namespace hovk {

namespace {

bool IsOneSeat(uint8_t seat_bit) { return seat_bit == 1 || seat_bit == 2 || seat_bit == 4 || seat_bit == 8; }

// The position the player at server seat `s` takes, seen from the watched seat `w`; -1 for the
// watched seat itself and for a bit that names no seat. The server's seats run 1, 2, 4, 8 and
// round again.
int PositionFrom(uint8_t w, uint8_t s) {
    if (s == 2 * w || (s == 1 && w == 8)) return 3;
    if (w == 4 * s || s == 4 * w) return 2;
    if (w == 2 * s || (s == 8 && w == 1)) return 1;
    return -1;
}

// Seats the watched player at the bottom and the others around. A record whose seat byte names
// no seat does not count as the watched player: seated by it, the table would have no bottom.
void SeatAroundWatchedPlayer(Client& client, FixedTable<PlayerProfile, 4>& records) {
    GameState& state = client.state;
    for (int k = 0; k < 4; ++k) {
        const uint8_t w = state.SpectatorProfileStore[k][WireOffset::SeatBit];
        if (records[k].UserId != state.PlayerProfiles[0].UserId || !IsOneSeat(w)) continue;
        state.SeatHands[0].SeatBit = w;
        state.SeatHands[0].AccountName = records[k].AccountName;
        ShowCompass(client);
        state.PlayerProfiles[0] = records[k];
        for (int j = 0; j < 4; ++j) {
            const int position = PositionFrom(w, state.SpectatorProfileStore[j][WireOffset::SeatBit]);
            if (position < 0) continue;
            state.SeatHands[position].SeatBit = state.SpectatorProfileStore[j][WireOffset::SeatBit];
            state.SeatHands[position].AccountName = records[j].AccountName;
            state.PlayerProfiles[position] = records[j];
        }
        return;
    }
}

// The dealer's mark, and the wall's front and back from the dealer's place and the dice. The
// dice come from the server as any byte: a first die above 13 takes the sum below 0, and the
// cursors must still name wall images.
void MarkDealerAndWall(GameState& state) {
    for (int k = 0; k < 4; ++k) {
        if (state.SeatHands[k].SeatBit != state.WatchDealerSeat) continue;
        state.SeatHands[k].IsDealer = -1;
        const int d0 = state.WatchDice[0], d1 = state.WatchDice[1];
        const int front = ((13 + k - d0) % 4 * 17 + d0 + d1) * 2 % 112;
        state.WallFront = static_cast<int16_t>((front + 112) % 112);
        state.WallBack = static_cast<int16_t>((state.WallFront + 110) % 112);
        return;
    }
}

// The seat's panel as a player-info message fills it, and the result window's name and
// portrait besides: a watcher's result windows and history take the four from here.
void FillWatchedSeat(Client& client, int position) {
    GameState& state = client.state;
    FillSeatPanel(client, position);
    const PlayerProfile& profile = state.PlayerProfiles[position];
    ScoreForm& score = Score(client);
    score.ID[position].SetCaption(profile.DisplayName);
    LoadResourcePicture(client, PictureId(state.AvatarPictures[PortraitIndex(profile.AvatarCode)]), "GIF", score.Tou[position]);
    // The voices the discards and claims are called out in.
    state.PlayerProfiles[position].VoiceStyle = profile.Gender == 0 ? 2 : 3;
}

}  // namespace

void ArrangeSpectatorSeats(Client& client) {
    GameState& state = client.state;
    FixedTable<PlayerProfile, 4> records;
    for (int k = 0; k < 4; ++k) {
        WireMessage& stored = state.SpectatorProfileStore[k];
        stored[WireOffset::SeatBit] &= 0x0F;
        DecodePlayerProfile(records[k], stored);
    }
    SeatAroundWatchedPlayer(client, records);
    MarkDealerAndWall(state);
    for (int c = 0; c < 4; ++c) FillWatchedSeat(client, c);
}

}  // namespace hovk
