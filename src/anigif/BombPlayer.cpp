// The table's animated-GIF player. The main window holds it without knowing its type, since the
// window lives below this library; this file alone makes it, so the type it reads back is
// always the one it made.
#include "anigif/BombPlayer.h"

namespace hovk {

namespace {

// Where the window's layout stands the player, in pixels of the table; the table moves and
// sizes it before any use.
constexpr float DesignLeft = 592, DesignTop = 398, DesignWidth = 119, DesignHeight = 127;

}  // namespace

ucAniGIF& BombPlayer(Client& client) {
    MainWindow& main = client.Main();
    if (!main.bombPlayer) {
        auto player = std::make_unique<ucAniGIF>(&main.Pic1, "bombPlayer", client.loop());
        // Nothing is loaded yet: an empty player would show as a blank square on the table.
        player->SetVisible(false);
        player->Move(DesignLeft, DesignTop, DesignWidth, DesignHeight);
        main.bombPlayer = std::move(player);
    }
    return static_cast<ucAniGIF&>(*main.bombPlayer);
}

int16_t BombPlayerAction(Client& client) {
    if (!client.Main().bombPlayer) return 0;
    return static_cast<int16_t>(BombPlayer(client).Action());
}

void SetBombPlayerVisible(Client& client, bool visible) { BombPlayer(client).SetVisible(visible); }

void MoveBombPlayer(Client& client, float left, float top, float width, float height) {
    BombPlayer(client).Move(left, top, width, height);
}

void ClearBombPlayerAnimation(Client& client) { BombPlayer(client).SetAnimatedGIF(std::nullopt); }

}  // namespace hovk
