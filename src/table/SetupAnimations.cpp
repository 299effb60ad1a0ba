// The set-up animations. They run inside the handling of one server message, so no other
// message is handled until they end; the responsive waits still let clicks and painting in,
// the blocking pauses nothing.
#include "table/SetupAnimations.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/LobbyWindow.h"
#include "core/SharedRoutines.h"
#include "media/PictureResources.h"
#include "media/Sound.h"
#include "platform/Errors.h"

namespace hovk {

namespace {

// SZ_Image holds the six faces first, then ten tumbling frames.
constexpr int TumblingFrameFirst = 6;
constexpr int TumblingFrameCount = 10;

void PlayActionSound(Client& client, int entry) {
    if (client.state.SoundOn) PlaySoundFile(client, client.state.SoundFiles[entry], 0);
}

void ShowDice(MainWindow& main, bool visible) {
    main.Sai_Image[0].SetVisible(visible);
    main.Sai_Image[1].SetVisible(visible);
}

// One throw: 21 to 25 frames 2 ms apart, each die on a tumbling frame of its own, the last
// frame on the two faces.
void ThrowDice(Client& client, int16_t first, int16_t second) {
    MainWindow& main = client.Main();
    Random& random = client.platform.random();
    const int last = random.Below(5) + 20;
    for (int j = 0; j <= last; ++j) {
        for (int die = 0; die < 2; ++die) {
            const int frame = random.Below(TumblingFrameCount) + TumblingFrameFirst;
            main.Sai_Image[die].SetPicture(main.SZ_Image[frame].GetPicture());
        }
        if (j == last) {
            main.Sai_Image[0].SetPicture(main.SZ_Image[DieFace(first)].GetPicture());
            main.Sai_Image[1].SetPicture(main.SZ_Image[DieFace(second)].GetPicture());
        }
        WaitSeconds(client, 0.002f);
    }
}

void BuildWalls(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    PlayActionSound(client, SoundShuffle);

    // Stack 0 of every wall gets the lying back of its wall's view; the other stacks share
    // those pictures, so no step loads a resource.
    constexpr int first_stack[8] = {1, 0, 29, 28, 57, 56, 84, 85};
    for (int image : first_stack) PaintTile(client, static_cast<int16_t>(image), LyingBack(static_cast<int16_t>(image / 28)));

    for (int k = 1; k <= 13; ++k) {
        for (int image : first_stack) {
            Image& target = main.MJ_Image[image + 2 * k];
            target.SetPicture(main.MJ_Image[image].GetPicture());
            target.SetVisible(true);
        }
        WaitSeconds(client, 0.01f);
    }

    PostLobbyMessage(client, LobbyMsgHandStart);

    static_cast<WallBuildTables&>(state) = WallBuildTables{};
    state.TingCandidates[0] = 0;
}

}  // namespace

// The server sends dice of 1..6 (a 0 is turned into 1 before). Anything else shows the nearest
// face rather than reaching past the six face pictures.
int DieFace(int16_t die) { return std::clamp<int>(die, 1, 6) - 1; }

void AnimateSeatWindDraw(Client& client, int16_t own_seat_index) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    PlayActionSound(client, SoundDeal);

    const int16_t width = state.SeatTileWidth[0];
    const int16_t height = state.SeatTileHeight[0];
    // Pic1 measures itself in the window's twips.
    const float table_width = main.Pic1.Width() / TwipsPerPixel;
    const float table_height = main.Pic1.Height() / TwipsPerPixel;
    const float first_left = table_width / 2 - 2.0f * width;
    const float top = std::nearbyint(table_height / 2 - height);
    for (int i = 0; i < 4; ++i) {
        Image& tile = main.MJ_Image[i];
        tile.SetHeight(height);
        tile.SetWidth(width);
        tile.SetLeft(first_left + static_cast<float>(i * width));
        tile.SetTop(top);
        PaintTile(client, static_cast<int16_t>(i), StandingBack(ViewOwnLying));
    }
    PauseSeconds(client, 0.5f);

    // The own winds in seat order are North, West, South, East: honour ranks 4 down to 1. A
    // seat index outside 0..3 turns up the nearest seat's wind.
    const int seat = std::clamp<int>(own_seat_index, 0, 3);
    const int turned = client.platform.random().Below(4);
    PaintTile(client, static_cast<int16_t>(turned),
              TilePictureIndex(ViewOwnStanding, static_cast<TileCode>(SuitHonours * 16 + 4 - seat)));
    PauseSeconds(client, 0.5f);
    for (int i = 0; i < 4; ++i) main.MJ_Image[i].SetVisible(false);
}

void ShowCompass(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    // Each step that fails is skipped: a seat bit without a compass picture still shows the
    // compass with the picture it had.
    SkipOnError([&] {
        if (state.SeatHands[0].SeatBit == 0) state.SeatHands[0].SeatBit = 1;
    });
    SkipOnError([&] {
        const int16_t id = PictureId(state.CompassPictures[BitIndex(state.SeatHands[0].SeatBit)]);
        LoadResourcePicture(client, id, "GIF", main.ZhiNan);
    });
    SkipOnError([&] { main.ZhiNan.SetVisible(true); });
    SkipOnError([&] {
        if (SmallLayout(state)) main.ZhiNan.SetLeft(9);
    });
}

void AnimateWallBuilding(Client& client) {
    try {
        BuildWalls(client);
    } catch (const std::exception& error) {
        RestoreLobbyWindow(client);
        EndProgram(std::string("run-time error while building the walls: ") + error.what());
    }
}

void AnimateDiceRoll(Client& client, int16_t, std::array<int16_t, 6>& dice) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    PlayActionSound(client, SoundDice);
    for (int i : {0, 1})
        if (dice[i] == 0) dice[i] = 1;
    main.Sai_Image[0].Move(400 * state.ScaleX, 344 * state.ScaleY);
    main.Sai_Image[1].Move(560 * state.ScaleX, 344 * state.ScaleY);
    ShowDice(main, true);

    ThrowDice(client, dice[0], dice[1]);
    PauseSeconds(client, 0.6f);
    ShowDice(main, false);
    PauseSeconds(client, 0.6f);
    PlayActionSound(client, SoundDice);
    ShowDice(main, true);

    for (int i : {2, 3})
        if (dice[i] == 0) dice[i] = 1;
    ThrowDice(client, dice[2], dice[3]);
    PauseSeconds(client, 0.6f);
    ShowDice(main, false);
}

}  // namespace hovk
