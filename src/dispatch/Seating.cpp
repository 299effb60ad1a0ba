// The seating: the four seat names, and the table's state between hands.
#include "core/Commands.h"
#include "core/LobbyWindow.h"
#include "dispatch/Handlers.h"
#include "media/PictureResources.h"
#include "shell/ShellServices.h"

namespace hovk {

namespace {

constexpr int16_t TableStateGameStart = 2;

void OnGameStart(Client& client, ReceivedMessage& message) {
    GameState& state = client.state;
    const CommandRecord& header = message.Header();
    MainWindow& main = client.Main();
    const uint8_t dealer = header.SeatBit & 0x0F;
    static const char* const Winds[] = {"南", "西", "北", "东"};
    main.Zhuang.SetCaption(Winds[BitIndex(dealer)]);
    for (SeatHand& seat : state.SeatHands) {
        if (seat.SeatBit == dealer) {
            seat.IsDealer = True;
            break;
        }
    }
    if (main.WindowState() != WindowState::Normal && !state.HiddenByHideKey) {
        main.SetWindowState(WindowState::Normal);
        MinimizeLobbyWindow(client);
    }
    // The ticket is never negative: one whose top byte would make it so is not taken.
    if (const auto ticket = message.LittleEndian<int32_t>(WireOffset::RejoinTicket); ticket >= 0)
        state.RejoinTicket = ticket;
    main.ImgShuffle.SetVisible(false);
    main.LblShuffle.SetVisible(false);
    HideWaitingPage(client);
}

}  // namespace

// CmdSeatName: 6 the seat's bit; 16..31 its account name (the decoder has kept it already)
void OnSeatName(Client& client, ReceivedMessage&) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    state.SeatShuffleAnnounced = False;
    // No keep-alive goes out from the start of the seating until something enables it again.
    if (!state.SpectatorMode) main.TimerKeepAlive.SetEnabled(false);
    for (int seat = 0; seat < 4; ++seat) main.OK[seat].SetVisible(false);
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
    }
    state.SpeechBubblesOn = True;
}

// CmdTableState: 6 game start: the dealer's bit; 15 0 waiting, 1 players quit, 2 game start,
//                else coin shortage; 268..271 game start: the rejoin ticket, little-endian
void OnTableState(Client& client, ReceivedMessage& message) {
    if (message.Header().Params[3] == TableStateGameStart) OnGameStart(client, message);
}

}  // namespace hovk
