// The seating: the four seat names.
#include "core/Commands.h"
#include "dispatch/Handlers.h"
#include "media/PictureResources.h"

namespace hovk {

// CmdSeatName: 6 the seat's bit; 16..31 its account name (the decoder has kept it already)
void OnSeatName(Client& client, ReceivedMessage&) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    state.SeatShuffleAnnounced = False;
    // No keep-alive goes out from the start of the seating until something enables it again.
    if (!state.SpectatorMode) main.TimerKeepAlive.SetEnabled(false);
    for (int seat = 0; seat < 4; ++seat) main.OK[seat].SetVisible(false);
    state.SeatNamesComplete = True;
    if (++state.SeatMessageCount == 4) {
        state.SeatMessageCount = 0;
        LoadResourcePicture(client, BarPictureId(state, BarPicture::Continue), "GIF", main.AnNiu[BarStart]);
        state.BarButtonDisabled[BarStart] = True;
        // The lowest server seat with the own name decides: it is matched last.
        const std::string own = state.SeatHands[0].AccountName;
        for (int server_seat = 3; server_seat >= 0; --server_seat) {
            if (state.SeatNames[server_seat] != own) continue;
            for (int relative = 0; relative < 4; ++relative) {
                const auto bit = static_cast<uint8_t>(PowerOfTwo(static_cast<int16_t>((server_seat - relative + 4) % 4)));
                state.SeatHands[relative].SeatBit = bit;
                state.SeatHands[relative].AccountName = state.SeatNames[BitIndex(bit)];
            }
        }
        // The plug-in forgets the other seats' players of the last seating.
        if (PropPlugin* plugin = RunningPlugin(state))
            for (int16_t position = 1; position <= 3; ++position) plugin->ClearUser(position);
    }
    state.SpeechBubblesOn = True;
}

}  // namespace hovk
