// The start-up layout of the table. Every position is a design value on the 1024 x 768 table
// times ScaleX or ScaleY, kept as the float it comes to (932 x 0.78125 stays 728.125); values
// marked fixed are the same on both layouts. Both passes run once per program run: every
// element they create must not exist yet.
#include "table/TableLayout.h"

#include "media/PictureResources.h"

namespace hovk {

namespace {

// Design geometry scaled for the current layout.
struct Scaled {
    float sx, sy;
    float X(float design) const { return design * sx; }
    float Y(float design) const { return design * sy; }
};

Scaled ScaleOf(const GameState& state) { return {state.ScaleX, state.ScaleY}; }

void PlaceSpecialTileFrame(Client& client, const Scaled& s) {
    MainWindow& main = client.Main();
    main.Brellwick.SetLeft(s.X(932));
    main.Brellwick.SetTop(s.Y(92));
    // The tile sits in the frame's window at the same offset and size on both layouts.
    main.BW_Image.SetWidth(36);
    main.BW_Image.SetHeight(56);
    main.BW_Image.SetLeft(main.Brellwick.Left() + 20);
    main.BW_Image.SetTop(main.Brellwick.Top() + 59);
    main.BW_Image.ZOrder(0);
    main.BW_Image.SetVisible(false);
}

void PlacePortraits(Client& client, const Scaled& s) {
    MainWindow& main = client.Main();
    main.Tou[0].SetTop(s.Y(668));
    main.Tou[0].SetLeft(s.X(10));
    main.Tou[0].SetWidth(s.X(85));
    main.Tou[0].SetHeight(s.Y(90));
    for (int seat = 1; seat <= 3; ++seat) {
        Image& portrait = main.Tou.Load(seat);
        portrait.SetWidth(s.X(70));
        portrait.SetHeight(s.Y(62));
        portrait.SetVisible(true);
    }
    const float portrait_left[4] = {0, 7, 350, 693};
    for (int seat = 1; seat <= 3; ++seat) {
        main.Tou[seat].SetTop(s.Y(15));
        main.Tou[seat].SetLeft(s.X(portrait_left[seat]));
    }
    const float frame_left[4] = {0, 0, 342, 685};
    for (int seat = 1; seat <= 3; ++seat) {
        Image& frame = main.ImgKuang[seat];
        frame.SetWidth(s.X(126));
        frame.SetHeight(s.Y(105));
        frame.SetTop(3);
        frame.SetLeft(s.X(frame_left[seat]));
        frame.SetVisible(false);
    }
}

void PlaceBarButtons(Client& client, const Scaled& s) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    // Each later button lies above the earlier ones.
    for (int k = 1; k <= 8; ++k) {
        Image& button = main.AnNiu.Load(k);
        button.SetVisible(true);
        button.ZOrder(0);
    }
    for (int k = 0; k <= 8; ++k) {
        state.BarButtonDisabled[k] = False;
        state.BarButtonLit[k] = False;
        Image& button = main.AnNiu[k];
        // Only a button whose picture fails to load keeps this size.
        button.SetWidth(s.X(k == BarSend ? 50 : 60));
        button.SetHeight(s.Y(30));
        LoadResourcePicture(client, BarPictureId(state, BarButtonPicture(k)), "GIF", button);
    }
    state.BarButtonDisabled[BarStart] = True;

    main.AnNiu[0].SetLeft(s.X(573));
    main.AnNiu[0].SetTop(s.Y(730));
    main.AnNiu[1].SetLeft(s.X(648));
    main.AnNiu[1].SetTop(s.Y(699));
    // Two rows of four from BarChat: 70 design pixels apart, the second row 32 below.
    for (int k = 2; k <= 8; ++k) {
        Image& button = main.AnNiu[k];
        if (k == 5) {
            button.SetLeft(main.AnNiu[1].Left());
            button.SetTop(main.AnNiu[1].Top() + s.Y(32));
        } else {
            button.SetLeft(main.AnNiu[k - 1].Left() + s.X(70));
            button.SetTop(main.AnNiu[k - 1].Top());
        }
    }
}

void CreateSeatLabels(Client& client) {
    MainWindow& main = client.Main();
    const bool small = SmallLayout(client.state);
    // The names and the own coins keep their design font on both layouts.
    if (small) main.Level[0].SetFontSize(8);
    for (int seat = 1; seat <= 3; ++seat) {
        main.Nid.Load(seat).SetVisible(true);
        main.Cash.Load(seat).SetVisible(true);
        main.Level.Load(seat).SetVisible(true);
        if (small) {
            main.Cash[seat].SetFontSize(8);
            main.Level[seat].SetFontSize(8);
        }
    }
}

void PlaceReadyMarks(Client& client, const Scaled& s) {
    MainWindow& main = client.Main();
    for (int seat = 1; seat <= 3; ++seat) main.OK.Load(seat).SetVisible(false);
    const float left[4] = {460, 60, 460, 900};
    const float top[4] = {610, 320, 128, 320};
    for (int seat = 0; seat <= 3; ++seat) {
        main.OK[seat].SetTop(s.Y(top[seat]));
        main.OK[seat].SetLeft(s.X(left[seat]));
    }
}

void PlaceKoupai(Client& client, const Scaled& s) {
    MainWindow& main = client.Main();
    main.Img_bg.SetVisible(false);
    Image& first = main.imgKoupai[0];
    first.SetLeft(s.X(450));
    first.SetTop(s.Y(500));
    main.imgKoupai[1].SetLeft(first.Left() + first.Width() + s.X(40));
    main.imgKoupai[1].SetTop(first.Top());
    main.Img_bg.SetVisible(false);
}

void PlaceBank(Client& client, const Scaled& s) {
    MainWindow& main = client.Main();
    if (SmallLayout(client.state)) {
        main.Bank.SetWidth(s.sx * main.Bank.Width());
        main.Bank.SetHeight(s.sy * main.Bank.Height());
    }
    main.Bank.SetLeft(s.X(699));
    main.Bank.SetTop(s.Y(658));
    main.Bank.SetVisible(true);
}

// ---- The indicators ---------------------------------------------------------------------------

void PlaceCountdown(Client& client, const Scaled& s) {
    MainWindow& main = client.Main();
    Image& clock = main.Time_Img;
    Label& digits = main.Number;
    const Image& frame = main.Brellwick;
    clock.SetWidth(s.X(81));
    clock.SetHeight(s.Y(38));
    clock.SetLeft(frame.Left() - s.X(10));
    // The frame's height is its design height on both layouts.
    clock.SetTop(frame.Top() + frame.Height() + s.Y(20));
    digits.SetWidth(s.X(24));
    digits.SetHeight(s.Y(24));
    digits.SetLeft(clock.Left() + s.X(48));
    digits.SetTop(clock.Top() + s.Y(5));
    if (SmallLayout(client.state)) {
        clock.SetLeft(frame.Left());
        digits.SetFontSize(12);
        digits.SetLeft(clock.Left() + s.X(48) + 2);
    }
}

void PlaceClaimButtons(Client& client, const Scaled& s) {
    MainWindow& main = client.Main();
    Image& chi = main.Operation[0];
    chi.SetTop(s.Y(461));
    chi.SetLeft(s.X(358));
    for (int k = 1; k <= 4; ++k) main.Operation.Load(k);
    for (int k = 0; k <= 4; ++k) {
        Image& button = main.Operation[k];
        // Only a button whose picture fails to load keeps this size.
        button.SetWidth(s.X(50));
        button.SetHeight(s.Y(71));
        LoadResourcePicture(client, ClaimPictureId(client.state, static_cast<ClaimPicture>(k)), "GIF", button);
        if (k > 0) {
            // Touching buttons, spaced by the width the chi button came to.
            button.SetTop(chi.Top());
            button.SetLeft(main.Operation[k - 1].Left() + chi.Width());
        }
        button.SetEnabled(false);
        button.SetVisible(false);
    }
}

void CreateTileImages(Client& client) {
    MainWindow& main = client.Main();
    // Each new tile lies above the one before; tile 0 then goes on top of them all.
    for (int k = 1; k <= 111; ++k) main.MJ_Image.Load(k).ZOrder(0);
    main.MJ_Image[0].ZOrder(0);
}

void FillDiceStore(Client& client) {
    MainWindow& main = client.Main();
    const GameState& state = client.state;
    for (int k = 1; k <= 15; ++k)
        LoadResourcePicture(client, PictureId(state.DicePictures[k]), "GIF", main.SZ_Image.Load(k));
    LoadResourcePicture(client, PictureId(state.DicePictures[0]), "GIF", main.SZ_Image[0]);
}

void PlaceTickerAndChat(Client& client, const Scaled& s) {
    MainWindow& main = client.Main();
    ListBox& older = main.Sysmsg(0);
    ListBox& newer = main.Sysmsg(1);
    if (SmallLayout(client.state)) {
        older.SetHeight((s.Y(26) + 4) / 2);
        older.SetTop(s.Y(696) - 2);
        // The second line stands below the height the first one really has.
        newer.SetHeight(older.Height());
        newer.SetTop(older.Top() + older.Height());
        main.Lbchat.SetHeight(s.Y(33));
        main.Lbchat.SetWidth(s.X(25));
        main.Lbchat.SetTop(s.Y(694));
        main.Lbchat.SetLeft(s.X(594));
    } else {
        older.SetHeight(26.0f / 2);
        older.SetTop(696);
        newer.SetHeight(older.Height());
        newer.SetTop(older.Top() + older.Height());
        main.Lbchat.SetHeight(33);
        main.Lbchat.SetWidth(25);
        main.Lbchat.SetTop(694);
        main.Lbchat.SetLeft(594);
    }
    older.SetWidth(s.X(281));
    older.SetLeft(s.X(312));
    newer.SetWidth(older.Width());
    newer.SetLeft(older.Left());
    older.SetVisible(true);
    newer.SetVisible(true);

    FontSpec window_font = main.Font();
    window_font.size = 10;
    main.SetFont(window_font);

    main.Chat.SetVisible(true);
    main.Chat.SetHeight(s.Y(18));
    main.Chat.SetWidth(s.X(244));
    main.Chat.SetLeft(s.X(318));
    main.Chat.SetTop(s.Y(729));
}

void PlaceBirdAndPage(Client& client, const Scaled& s) {
    MainWindow& main = client.Main();
    main.Bird.SetWidth(s.X(82));
    main.Bird.SetHeight(s.Y(80));
    main.Bird.SetLeft(s.X(936));
    main.Bird.SetTop(s.Y(680));
    main.Bird.ZOrder(0);
    main.Bird.SetVisible(true);
    // The page sits inside the picture's border, 2 pixels in on both layouts.
    WebView& page = main.WebBrowser1;
    page.SetVisible(false);
    page.SetTop(main.Bird.Top() + 2);
    page.SetLeft(main.Bird.Left() + 2);
    page.SetWidth(s.X(82));
    page.SetHeight(s.Y(80));
}

void PlaceMultipliers(Client& client, const Scaled& s) {
    MainWindow& main = client.Main();
    const bool small = SmallLayout(client.state);

    // The dice multiplier.
    main.imgBeishu.SetLeft(s.X(10));
    main.imgBeishu.SetTop(s.Y(small ? 311 : 248));
    main.imgBeishu.ZOrder(0);
    main.imgBeishu.SetVisible(false);
    main.lblDifen.SetLeft(s.X(small ? 74 : 62));
    main.lblDifen.SetTop(s.Y(small ? 312 : 249));
    main.lblDifen.ZOrder(0);
    main.lblDifen.SetVisible(false);

    // The wealth multiplier; on the small layout its label lines up with the picture.
    main.Imgwealth.SetLeft(s.X(10));
    main.Imgwealth.ZOrder(0);
    main.Imgwealth.SetVisible(false);
    main.Imgwealth.SetTop(s.Y(small ? 290 : 282));
    main.lbwealth.SetLeft(s.X(small ? 56 : 62));
    main.lbwealth.SetFontSize(18);
    main.lbwealth.SetTop(s.Y(282));
    if (small) main.lbwealth.SetTop(main.Imgwealth.Top());
    main.lbwealth.ZOrder(0);
    main.lbwealth.SetVisible(false);

    const float dice_left[2] = {25, 55};
    for (int k = 0; k <= 1; ++k) {
        Image& die = main.imgsezi[k];
        die.SetLeft(s.X(dice_left[k]));
        die.SetTop(s.Y(small ? 279 : 221));
        die.ZOrder(0);
        die.SetVisible(false);
    }
    main.lblDifen.SetFontSize(18);

    const float tip_top[3] = {280, 312, 344};
    for (int k = 0; k <= 2; ++k) {
        main.lbfont[k].SetVisible(false);
        main.lbfont[k].SetTop(s.Y(tip_top[k]));
    }
    for (int k = 0; k <= 2; ++k) main.lbfont[k].SetLeft(small ? s.X(424) - 10 : s.X(424));
}

}  // namespace

void LayoutTablePanels(Client& client) {
    GameState& state = client.state;
    const Scaled s = ScaleOf(state);
    MainWindow& main = client.Main();

    state.GameRunning = True;
    PlaceSpecialTileFrame(client, s);
    PlacePortraits(client, s);
    PlaceBarButtons(client, s);
    CreateSeatLabels(client);
    state.SeatNamesComplete = False;
    state.HandResultAwaited = False;
    LayoutLocationBar(client);
    PlaceReadyMarks(client, s);
    PlaceKoupai(client, s);
    for (int k = 1; k <= 9; ++k) main.Chi.Load(k);
    state.PluginExitPending = False;
    state.ResultStage = ResultPhase::None;
    PlaceBank(client, s);
}

void LayoutLocationBar(Client& client) {
    const Scaled s = ScaleOf(client.state);
    MainWindow& main = client.Main();
    const float left[4] = {181, 165, 509, 852};
    // Name, coins and level from top to bottom: the own seat's at the bottom of the table,
    // the others' along the top.
    const float top[4][3] = {{700, 724, 744}, {15, 40, 64}, {15, 40, 64}, {15, 40, 64}};
    for (int seat = 0; seat <= 3; ++seat) {
        Label* rows[3] = {&main.Nid[seat], &main.Cash[seat], &main.Level[seat]};
        for (int row = 0; row < 3; ++row) {
            rows[row]->SetTop(s.Y(top[seat][row]));
            rows[row]->SetLeft(s.X(left[seat]));
        }
    }
    main.Location.SetTop(s.Y(668));
    main.Location.SetLeft(s.X(760));
    const float word_top[2] = {659, 675};
    Image* words[2] = {&main.imgword1, &main.imgword2};
    for (int k = 0; k < 2; ++k) {
        words[k]->SetLeft(s.X(640));
        words[k]->SetTop(s.Y(word_top[k]));
        words[k]->SetWidth(s.X(57));
        words[k]->SetHeight(s.Y(13));
    }
    main.imgLocation.SetStretch(true);
    main.imgLocation.SetLeft(s.X(632));
    main.imgLocation.SetTop(s.Y(654));
    main.imgLocation.SetWidth(s.X(394));
    main.imgLocation.SetHeight(s.Y(39));
}

void LayoutTableIndicators(Client& client) {
    GameState& state = client.state;
    const Scaled s = ScaleOf(state);
    MainWindow& main = client.Main();

    main.ZhiNan.SetVisible(false);
    PlaceCountdown(client, s);
    PlaceClaimButtons(client, s);
    CreateTileImages(client);
    FillDiceStore(client);
    PlaceTickerAndChat(client, s);
    PlaceBirdAndPage(client, s);
    PlaceMultipliers(client, s);
    for (int seat = 0; seat <= 3; ++seat) state.SeatWealthRates[seat] = 0;
    // A server may deal the first hand without the table having been reset for it.
    PlaceTingMarks(client);
}

void PlaceTingMarks(Client& client) {
    const GameState& state = client.state;
    MainWindow& main = client.Main();
    const float x = state.ScaleX, y = state.ScaleY;
    main.imgTing[1].Move((SmallLayout(state) ? 70 : 95) * x, 300 * y);
    main.imgTing[2].Move(460 * x, 175 * y);
    main.imgTing[3].Move((SmallLayout(state) ? 760 : 770) * x, 300 * y);
    main.imgTing[0].Move(440 * x, 548 * y);
    for (int seat = 0; seat < 4; ++seat) main.imgTing[seat].SetVisible(false);
}

}  // namespace hovk
