// Where the choosers stand: above the claim buttons, so the choice is made where the button was
// pressed.
#include "turn/Claims.h"

#include <string>

#include "media/PictureResources.h"

namespace hovk {

void PlaceChooserImage(Client& client, ChooserLayout layout, int i, int16_t picture) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    Image& image = layout == ChooserLayout::KongOptions ? main.Gang[i] : main.Chi[i];
    // A code from the wire that names no tile has no picture; the image keeps the one it had.
    if (picture >= 0 && picture < state.TilePictures.size())
        LoadResourcePicture(client, PictureId(state.TilePictures[picture]), "GIF", image);
    const float h = 0.8f * state.SeatTileHeight[0];
    const float w = 0.8f * state.SeatTileWidth[0];
    const float base = main.Operation[0].Top();
    float left = 0, top = 0;
    switch (layout) {
        case ChooserLayout::ChiPairs:
        case ChooserLayout::ChiTingPairs:
            top = base - static_cast<float>(i / 2) * 0.8f * h;
            left = main.Operation[1].Left() + static_cast<float>(i % 2) * w;
            break;
        case ChooserLayout::TingDiscards:
            top = base - static_cast<float>(i / 2) * 0.8f * h;
            left = main.Operation[4].Left() + static_cast<float>(i % 2) * w;
            break;
        case ChooserLayout::KongOptions:
            top = base - static_cast<float>(i) * 0.8f * h;
            left = main.Operation[3].Left();
            break;
    }
    image.Move(left, top, w, h);
    image.SetVisible(true);
    image.ZOrder(0);
    image.SetEnabled(true);
}

void StartChooserCountdown(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    state.CountdownSeconds = static_cast<int16_t>(state.TurnTimeLimit / 2);
    state.TurnCountdownOn = true;
    state.LastTurnSecond = client.clock().NowMs();
    main.Number.SetCaption(std::to_string(state.CountdownSeconds));
    main.Number.SetForeColor(Green);
    main.Number.SetVisible(true);
    main.Time_Img.SetVisible(true);
    main.Time_Img.ZOrder(0);
    main.Number.ZOrder(0);
}

}  // namespace hovk
