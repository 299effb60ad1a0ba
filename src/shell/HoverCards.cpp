// Player cards, the own seat's video and the multipliers' tips under the pointer.
#include "shell/HoverCards.h"

#include <cmath>
#include <string>

#include "core/SharedRoutines.h"
#include "media/PictureResources.h"
#include "shell/ButtonBar.h"
#include "shell/ShellForms.h"

namespace hovk {

namespace {

// The prop-store button's normal picture. The program's pictures do not hold it, so the button
// keeps the picture it has; only the hover flag changes.
constexpr int16_t BankPicture = 450;
// How far a tile under the pointer stands above the hand row, and the band under a raised tile
// in which it stays up: the pointer on its way down to the tile's own lower edge keeps it.
constexpr int Lift = 10;
constexpr int RaisedTileBand = 10;
constexpr int LastSlot = 20;

// The own seat's video is position 0 of the plug-in's; ShownVideoSeat holds the position + 1.
constexpr int16_t OwnVideo = 0;
constexpr int16_t LastVideoSeat = 5;

// A step of the return to the table that fails is passed over; the steps after it still run.
template <class Step>
void Skipping(Step step) {
    try {
        step();
    } catch (const RuntimeError&) {
    }
}

void PlaceCard(Client& client, InformationForm& card, int seat) {
    const MainWindow& main = client.Main();
    const PictureBox& table = main.Pic1;
    const float table_left = main.Left() + table.Left();
    const float table_top = main.Top() + table.Top();
    if (seat == 0) {
        // Over the left of the table, clear of the own portrait below it.
        card.SetLeft(table_left);
        card.SetTop(table_top + (client.state.ScaleX < 1.0f ? 0.3f : 0.42f) * table.Height());
        return;
    }
    // The other seats' cards stand side by side in thirds across the upper part of the table.
    const auto offset = static_cast<int64_t>(std::nearbyint((seat - 1) * table.Width())) / 3;
    card.SetLeft(table_left + static_cast<float>(offset));
    card.SetTop(table_top + 0.11f * table.Height());
}

void FillCard(InformationForm& card, const PlayerProfile& profile) {
    const std::string values[9] = {
        profile.DisplayName,
        profile.Gender == 0 ? "女" : "男",
        profile.Region,
        NumberText(profile.Points),
        NumberText(profile.Credit),
        std::to_string(profile.LoginCount),
        std::to_string(profile.DropCount),
        std::to_string(profile.WinCount),
        std::to_string(profile.LossCount),
    };
    for (int row = 0; row < 9; ++row) card.Inf[row].SetCaption(values[row]);
}

// The first raised own tile the pointer has left goes back into the hand row; the Start button
// off is when tiles rise at all.
void LowerRaisedTileLeft(Client& client, float x, float y) {
    GameState& state = client.state;
    if (!state.BarButtonDisabled[BarStart] || state.SpectatorMode) return;
    SeatHand& own = state.SeatHands[0];
    if (own.ConcealedStart + own.ConcealedCount - 1 > LastSlot)
        own.ConcealedCount = static_cast<int16_t>(LastSlot + 1 - own.ConcealedStart);
    MainWindow& main = client.Main();
    const float raised = static_cast<float>(own.HandY - Lift);
    for (int slot = own.ConcealedStart; slot < own.ConcealedStart + own.ConcealedCount; ++slot) {
        const int16_t index = own.Slots[slot].TileImage;
        if (!main.MJ_Image.Exists(index)) continue;
        Image& tile = main.MJ_Image[index];
        if (tile.Top() != raised) continue;
        const bool inside = x > tile.Left() && x < tile.Left() + tile.Width() && y > tile.Top() &&
                            y < tile.Top() + tile.Height() + RaisedTileBand;
        if (inside) continue;
        tile.SetTop(own.HandY);
        return;
    }
}

void HideCard(Client& client) {
    InformationForm* card = client.forms.Find<InformationForm>();
    if (card && card->Visible()) card->Hide();
}

void RestoreBankPicture(Client& client) {
    GameState& state = client.state;
    if (!state.BankHoverShown) return;
    state.BankHoverShown = False;
    LoadResourcePicture(client, BankPicture, "GIF", client.Main().Bank);
}

// The next stay on the own prop label may ask for the video again.
void CloseShownVideo(Client& client) {
    GameState& state = client.state;
    state.VideoRequested = False;
    if (state.ShownVideoSeat < 1 || state.ShownVideoSeat > LastVideoSeat) return;
    // A plug-in that has stopped since took its video with it.
    if (PropPlugin* plugin = RunningPlugin(state)) plugin->ShowBwVideo(static_cast<int16_t>(state.ShownVideoSeat - 1), false, 0);
    state.ShownVideoSeat = 0;
}

// The tip is left as it was while the multiplier is 0.
void ShowMultiplierTip(Image& picture, Label& label, const std::string& name) {
    const std::string tip = name + " ×" + label.Caption();
    picture.SetToolTipText(tip);
    label.SetToolTipText(tip);
}

void ShowDiceTip(Client& client) {
    MainWindow& main = client.Main();
    if (client.state.DiceMultiplier != 0) ShowMultiplierTip(main.imgBeishu, main.lblDifen, "骰子加倍");
}

void ShowWealthTip(Client& client) {
    MainWindow& main = client.Main();
    if (client.state.WealthRate != 0) ShowMultiplierTip(main.Imgwealth, main.lbwealth, "财富加倍");
}

}  // namespace

namespace MainForm {

void Tou_MouseMove(Client& client, int16_t index, int16_t, int16_t, float, float) {
    if (index < 0 || index > 3) return;
    const PlayerProfile& profile = client.state.PlayerProfiles[index];
    if (profile.DisplayName.empty()) return;
    InformationForm& card = Information(client);
    // The card on show stays as it is until the pointer has crossed the bare table.
    if (card.Visible()) return;
    PlaceCard(client, card, index);
    FillCard(card, profile);
    card.Show();
}

void Nid_MouseMove(Client& client, int16_t index, int16_t button, int16_t shift, float x, float y) {
    Tou_MouseMove(client, index, button, shift, x, y);
}

void Level_MouseMove(Client& client, int16_t index, int16_t button, int16_t shift, float x, float y) {
    Tou_MouseMove(client, index, button, shift, x, y);
}

void Cash_MouseMove(Client& client, int16_t index, int16_t button, int16_t shift, float x, float y) {
    Tou_MouseMove(client, index, button, shift, x, y);
}

void Proponeself_MouseMove(Client& client, int16_t button, int16_t shift, float x, float y) {
    const Label& label = client.Main().Proponeself;
    if (x <= 0 || y <= 0) return;
    const auto pixel_x = static_cast<int64_t>(std::nearbyint(x)) / 15;
    const auto pixel_y = static_cast<int64_t>(std::nearbyint(y)) / 15;
    if (!(static_cast<float>(pixel_x) < label.Width() && static_cast<float>(pixel_y) < label.Height())) return;
    GameState& state = client.state;
    PropPlugin* plugin = RunningPlugin(state);
    if (!plugin) {
        Tou_MouseMove(client, 0, button, shift, x, y);
        return;
    }
    // One request for each stay of the pointer on the label, however long it moves there.
    if (state.VideoRequested) return;
    state.VideoRequested = True;
    if (plugin->ShowBwVideo(OwnVideo, true, 0)) state.ShownVideoSeat = OwnVideo + 1;
}

void Pic1_MouseMove(Client& client, int16_t, int16_t, float x, float y) {
    Skipping([&] { DimLitBarButtons(client); });
    Skipping([&] { LowerRaisedTileLeft(client, x, y); });
    Skipping([&] { HideCard(client); });
    Skipping([&] { RestoreBankPicture(client); });
    Skipping([&] { CloseShownVideo(client); });
}

void imgLocation_MouseMove(Client& client, int16_t, int16_t, float, float) { RestoreBankPicture(client); }

void imgBeishu_MouseMove(Client& client, int16_t, int16_t, float, float) { ShowDiceTip(client); }
void lblDifen_MouseMove(Client& client, int16_t, int16_t, float, float) { ShowDiceTip(client); }
void Imgwealth_MouseMove(Client& client, int16_t, int16_t, float, float) { ShowWealthTip(client); }
void lbwealth_MouseMove(Client& client, int16_t, int16_t, float, float) { ShowWealthTip(client); }

}  // namespace MainForm

void WireHoverCards(Client& client) {
    MainWindow& main = client.Main();
    using SeatHandler = void (*)(Client&, int16_t, int16_t, int16_t, float, float);
    using Handler = void (*)(Client&, int16_t, int16_t, float, float);
    // Elements loaded later copy element 0's handler; each passes its own index.
    auto wire_seats = [&client]<class T>(ControlArray<T>& seats, SeatHandler handler) {
        for (int i = 0; i <= seats.UBound(); ++i) {
            if (!seats.Exists(i)) continue;
            seats[i].OnMouseMove = [&client, handler](Control& c, const MouseEvent& e) {
                handler(client, static_cast<int16_t>(c.Index()), static_cast<int16_t>(e.button),
                        static_cast<int16_t>(e.shift), e.x, e.y);
            };
        }
    };
    wire_seats(main.Tou, MainForm::Tou_MouseMove);
    wire_seats(main.Nid, MainForm::Nid_MouseMove);
    wire_seats(main.Level, MainForm::Level_MouseMove);
    wire_seats(main.Cash, MainForm::Cash_MouseMove);
    auto wire = [&client](Control& control, Handler handler) {
        control.OnMouseMove = [&client, handler](Control&, const MouseEvent& e) {
            handler(client, static_cast<int16_t>(e.button), static_cast<int16_t>(e.shift), e.x, e.y);
        };
    };
    wire(main.Proponeself, MainForm::Proponeself_MouseMove);
    wire(main.Pic1, MainForm::Pic1_MouseMove);
    wire(main.imgLocation, MainForm::imgLocation_MouseMove);
    wire(main.imgBeishu, MainForm::imgBeishu_MouseMove);
    wire(main.lblDifen, MainForm::lblDifen_MouseMove);
    wire(main.Imgwealth, MainForm::Imgwealth_MouseMove);
    wire(main.lbwealth, MainForm::lbwealth_MouseMove);
}

}  // namespace hovk
