// The resets before a hand and after leaving. Each overwrites state that lives for the whole
// run; none of them fails on the controls the start-up layout creates.
#include "table/TableReset.h"

#include "anigif/BombPlayer.h"
#include "chat/ChatWindows.h"
#include "media/Sound.h"
#include "table/TableLayout.h"
#include "table/Walls.h"

namespace hovk {

namespace {

// Every element a control array holds. The chooser and claim-button arrays are grown by the
// start-up layout; hiding what exists hides them all.
template <class T>
void HideAll(ControlArray<T>& array) {
    for (int i = array.LBound(); i <= array.UBound(); ++i)
        if (array.Exists(i)) array[i].SetVisible(false);
}

}  // namespace

void ResetForNewHand(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();

    state.DiscardImage = -1;
    state.BlinkImage = -1;
    state.MiddleTileImage = -1;
    // The restore's face-up wall tile goes with the other images the last hand marked: every
    // discard brings it to the front, and in the new hand its image is some other tile.
    state.ShownWallImage = -1;
    SetWallTileCells(client);
    for (int i = 0; i < 112; ++i) {
        main.MJ_Image[i].SetVisible(false);
        main.MJ_Image[i].SetPicture(nullptr);
    }
    for (SeatHand& seat : state.SeatHands)
        for (TileSlot& slot : seat.Slots) slot.TileCode = 0;
    for (int i = main.Operation.LBound(); i <= main.Operation.UBound(); ++i) {
        if (!main.Operation.Exists(i)) continue;
        main.Operation[i].SetEnabled(false);
        main.Operation[i].SetVisible(false);
    }
    state.SeatNames.fill("");
    PlaceTingMarks(client);
    // Every player speaks with the dialect voices from here on, whatever the profile chose.
    for (PlayerProfile& profile : state.PlayerProfiles) profile.VoiceGroup = "27";
    state.VoiceFolder = VoicePackFolder(client);
    main.BW_Image.SetVisible(false);
    // A watched table keeps naming its dealer between hands.
    if (!state.SpectatorMode) main.Zhuang.SetCaption("");
}

void ClearTableAndLayWalls(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();

    for (int i = 0; i < 112; ++i) main.MJ_Image[i].SetVisible(false);
    main.Time_Img.SetVisible(false);
    main.Number.SetVisible(false);
    HideAll(main.Operation);
    main.ZhiNan.SetVisible(false);
    main.Host.SetVisible(false);
    main.Zhuang.SetVisible(false);
    HideAll(main.Speak);
    main.Words.SetVisible(false);
    HideAll(main.Chi);
    HideAll(main.Gang);
    Talk(client).Hide();

    SetWallTileCells(client);
    LayOutWalls(client);
    PlaceSeatAnchors(client);
    state.BaoRevealedToOwn = False;
    for (int seat = 0; seat < 4; ++seat) main.imgTing[seat].SetVisible(false);

    const float x = state.ScaleX, y = state.ScaleY;
    SetBombPlayerVisible(client, false);
    MoveBombPlayer(client, 260 * x, 400 * y, 225 * x, 225 * y);
    ClearBombPlayerAnimation(client);
    main.Img_bg.Move(260 * x, 400 * y, 225 * x, 225 * y);
    main.Img_bg.SetVisible(false);

    state.ScoreFormPending = False;
    state.PluginExitPending = False;
    state.ResultStage = ResultPhase::None;
    state.DrawnHand = False;
    state.BoxPhaseEnded = False;

    main.Bank.SetVisible(true);
    main.Bank.ZOrder(0);
    main.LbProp.SetVisible(false);
    main.lblDifen.SetCaption("1");
    main.lblDifen.SetVisible(false);
    HideAll(main.imgsezi);
    main.imgBeishu.SetVisible(false);
    main.LbProp.SetVisible(false);
    HideAll(main.lbfont);
    // A wealth multiplier in force stays on show from hand to hand.
    if (state.WealthRate == 0) {
        main.lbwealth.SetCaption("1");
        main.lbwealth.SetVisible(false);
        main.Imgwealth.SetVisible(false);
    }
}

void ResetSeatRecords(Client& client) {
    GameState& state = client.state;
    for (int s = 0; s < 4; ++s) {
        SeatHand& seat = state.SeatHands[s];
        seat.ResultScore = 0;
        seat.IsDealer = False;
        for (TileSlot& slot : seat.Slots) {
            slot.SlotState = SlotEmpty;
            slot.TileImage = -1;
        }
        // The own melds fill slots 1-3, 4-6, ...; another seat's start at slot 2.
        seat.MeldEnd = s == 0 ? 3 : 4;
        seat.ConcealedStart = 4;
        seat.ConcealedCount = 0;
        seat.LeadingSpecialCount = 0;
        seat.RedAsideCount = 0;
        seat.SpecialAsideCount = 0;
        state.SettlementDetail[s][16] = 0;
    }
    static_cast<SeatRecordTables&>(state) = SeatRecordTables{};
}

// The ready sequence's copy: the same reset, kept under its own name for its callers.
void ResetSeatRecordsOnReady(Client& client) { ResetSeatRecords(client); }

}  // namespace hovk
