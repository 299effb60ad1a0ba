// The shared game state: every record and flag the subsystems share, created at start-up and
// living until the program ends. Each subsystem adds the fields it owns, grouped and commented.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/FixedTable.h"
#include "core/PlayerProfile.h"
#include "core/PropPlugin.h"
#include "core/SeatHand.h"
#include "core/TileCode.h"
#include "core/WireMessage.h"
#include "platform/LobbyLink.h"
#include "platform/Picture.h"

namespace hovk {

// Boolean flags shared with the game code are 16-bit integers holding -1 for true, 0 for false.
using Flag = int16_t;
constexpr Flag True = -1;
constexpr Flag False = 0;

// Exactly 128 messages, so a message that starts at a multiple of MessageSize never runs
// past the end of the array.
inline constexpr int RingSize = 128 * MessageSize;
using ByteRing = std::array<uint8_t, RingSize>;

inline constexpr int ProxyBufferSize = 1024;

// How the command line asks the client to reach the game server.
inline constexpr int16_t ProxyKindDirect = 0;
inline constexpr int16_t ProxyKindSocks5 = 5;

// The bar buttons (AnNiu) by index.
inline constexpr int BarSend = 0, BarChat = 1, BarStart = 2, BarSettings = 3, BarHide = 4, BarResult = 5,
                     BarHistory = 6, BarRules = 7, BarExit = 8;

struct GameState {
    // ---- Layout -------------------------------------------------------------------------
    // Layout factors: 1.0 on a screen of at least 1024 x 768, 0.78125 otherwise.
    float ScaleX = 1.0f;
    float ScaleY = 1.0f;

    // ---- Command line (start-up) ---------------------------------------------------------
    std::string UserName;
    std::string LoginCredential;  // handed on to the plug-in; never written anywhere else
    std::string ServerHost;
    int16_t ServerPort = 0;
    std::string PlaceText;
    int16_t ProxyKind = 0;
    std::string ProxyHost;
    int16_t ProxyPort = 0;
    std::string ProxyUser;
    uint8_t ProxyUserLength = 0;  // characters, as the proxy request counts them
    std::string ProxyPassword;
    uint8_t ProxyPasswordLength = 0;
    Flag CustomLobbyMode = False;
    // The caption the lobby window is found by; empty means there is no lobby window.
    std::string LobbyTitle;
    std::string WindowCaption;
    int16_t PropsSwitch = 0;
    int16_t PropsParam = 0;
    // A command line that does not end with "$": the client watches a table.
    Flag SpectatorMode = False;
    // The login, kept for the whole run; a reconnection turns it into the reconnect login.
    WireMessage LoginMessage{};

    // ---- Wire messages and rings -----------------------------------------------------------
    ByteRing SendRing{};
    ByteRing ReceiveRing{};
    int32_t SendReadIndex = 0, SendWriteIndex = 0;
    int32_t ReceiveReadIndex = 0, ReceiveWriteIndex = 0;
    // Kept from the server's messages and written back into ours.
    std::array<uint8_t, 2> SessionStamp{};
    // The message being handled, as it came: the plug-in takes it whole from here. Everything
    // else reads it through the ReceivedMessage the decoder hands on, whose header is
    // ReceivedHeader; its Params(4) and (5) never travel and stay the handlers' working space.
    WireMessage CurrentMessage{};
    CommandRecord ReceivedHeader;
    // The chat line the next CmdChat carries, and the byte the next CmdClaim carries at 17.
    std::string OutgoingChat;
    uint8_t ClaimExtra = 0;

    // ---- Heartbeat steps (a step runs when its counter reaches its threshold and its flag is on)
    bool SendPending = false;
    int32_t SendTicks = 0;
    bool ReceivePending = false;
    int32_t ReceiveTicks = 0;
    bool LoginPending = false;
    int32_t LoginTicks = 0;
    bool BlinkOn = false;
    int32_t BlinkTicks = 0;
    bool ConnectionWatchOn = false;
    int32_t WatchTicks = 0;
    Flag BubbleTimerOn = False;
    int32_t BubbleTicks = 0;
    int16_t BubbleSeat = 0;  // RelativeSeat of the claim or penalty bubble shown
    bool TurnCountdownOn = false;
    bool ReadyCountdownOn = false;
    // Monotonic milliseconds of the last counted second of each countdown. Whoever starts a
    // countdown sets its value to now, so that the first step is one full second later.
    int64_t LastTurnSecond = 0;
    int64_t LastReadySecond = 0;
    // Receive runs during a hand without a dispatched message.
    int32_t ReceiveWatchdogTicks = 0;
    // Blinks left of the latest discard, and the image that blinked last.
    int16_t BlinkCount = 0;
    int16_t BlinkImage = -1;
    // Flashes left of the chat button, set by an incoming chat line.
    int16_t ChatBlinkCount = 0;

    // ---- Connection and login ------------------------------------------------------------
    // From the moment the login is sent until the server's answer.
    Flag AwaitingLoginReply = False;
    Flag LoggedIn = False;
    // A lost connection is retried only while this is set (the login was accepted).
    Flag ReconnectAllowed = False;
    // The connection was re-established by a reconnection.
    Flag Reconnected = False;
    Flag LeaveOnStart = False;
    Flag FirstHandDealt = False;
    // Taken from the game-start notice; sent back in the reconnect login. Never negative.
    int32_t RejoinTicket = 0;
    // The handle of the lobby window as last looked up (0 none).
    WindowHandle LobbyWindow = 0;
    // The main window's procedure before the lobby messages were hooked in; shut-down puts it
    // back, and every message that is not the lobby's goes on to it.
    WindowProc OldWindowProc;

    // ---- SOCKS5 handshake --------------------------------------------------------------------
    // 0 while the handshake owns the socket: arriving bytes go to ProxyBuffer, not ReceiveRing.
    Flag ProxyHandshakeDone = True;
    Flag ProxyActive = False;
    uint8_t ProxyState = 0;
    std::array<uint8_t, ProxyBufferSize> ProxyBuffer{};
    int32_t ProxyWriteIndex = 0, ProxyReadIndex = 0;

    // ---- Reconnection ------------------------------------------------------------------------
    int16_t ReconnectSeconds = 1;
    int16_t ReconnectAttempts = 0;

    // ---- Receiving: seat names and the ting offer ----------------------------------------------
    // Account names by the server's seat index; appended to, cleared by the table resets.
    FixedTable<std::string, 4> SeatNames;
    int16_t TingMode = 0;
    Flag TingChosen = False;
    Flag TingAfterChi = False;
    // Entry 0 the number of candidates, then the candidate tile codes.
    FixedTable<int16_t, 15> TingCandidates;

    // ---- Plug-in items fetched by the heartbeat ----------------------------------------------------
    int16_t PluginItemKind = -1;
    std::string PluginItemText;
    Picture PluginItemPicture;
    std::vector<uint8_t> PluginOutMessage;
    std::vector<int32_t> PropMessageLayout;
    std::vector<int32_t> PropMessageParams;

    // ---- Tile and seat model ----------------------------------------------------------------------
    ::hovk::SeatHands SeatHands;
    // MJ_Image indexes of the next tile drawn from the front and from the back of the wall.
    int16_t WallFront = 0;
    int16_t WallBack = 0;
    Flag DrawFromFront = True;
    // The latest discard in the middle of the table (-1 none) and its copies.
    int16_t DiscardImage = -1;
    int16_t MiddleTileImage = -1;
    TileCode MiddleTileCode = 0;
    TileCode LastDiscardCode = 0;
    uint8_t LastDiscarder = 0;
    // Working tile cell sizes by RelativeSeat, set by each layout routine before use.
    FixedTable<int16_t, 4> SeatTileWidth;
    FixedTable<int16_t, 4> SeatTileHeight;
    // Element RelativeSeat + 4 * k: the images of the tiles a seat has laid aside face up.
    FixedTable<int16_t, 32> AsideTileImages;
    FixedTable<int16_t, 4> KongAdjust;
    TileCode SpecialTile = -1;
    // Element (RelativeSeat - 1) + 3 * row: another seat's tiles as the reveal sent them.
    FixedTable<int16_t, 63> RevealedTiles;
    // Element SuitIndex + 4 * (rank - 1): how many of each tile became visible this hand.
    FixedTable<int16_t, 36> SeenTileGrid;

    // ---- The hand on the table: reset with the seat records ------------------------------------
    // Images of the right seat's discards, in the order they were laid.
    FixedTable<int16_t, 24> RightDiscardImages;
    int16_t RightDiscardCount = 0;
    // The first seat that won this hand (RelativeSeat), -1 none.
    int16_t WinnerSeat = -1;
    // -1 while the own seat may discard.
    Flag OwnDiscardTurn = False;
    // The per-seat detail rows of the score details, [seat][row]; row 16 is cleared per hand.
    FixedTable<FixedTable<int16_t, 101>, 4> SettlementDetail;
    // This hand's score per seat.
    FixedTable<double, 4> HandScore;
    // The hand-result and score-detail messages of the current hand.
    int16_t ResultMessageCount = 0;
    int16_t ScoreDetailCount = 0;

    // ---- The hand on the table: cleared when the walls are built -------------------------------
    // Concealed kongs of other seats whose faces are hidden: image, tile code and view of each.
    FixedTable<int16_t, 16> HiddenKongImages;
    FixedTable<int16_t, 16> HiddenKongCodes;
    FixedTable<int16_t, 16> HiddenKongViews;
    int16_t HiddenKongCount = 0;
    // The first two dice of the hand, as the dispatcher takes them.
    FixedTable<int16_t, 2> HandDice;
    // -1 once the own hand has been opened by a claim.
    Flag OwnHandOpen = False;
    FixedTable<int16_t, 4> HandSlotShift;
    // Tiles the own seat may not discard right after a chi, while BarredDiscardsOn is set.
    Flag BarredDiscardsOn = False;
    FixedTable<int16_t, 2> BarredDiscards;
    // The wall tiles whose faces the reveal at the end of a hand sent.
    FixedTable<int16_t, 5> EndWallCodes;
    FixedTable<int16_t, 5> EndWallImages;
    uint8_t EndWallCount = 0;
    // RelativeSeat of the first seat that declared ting in this hand, -1 none.
    int16_t FirstTingSeat = -1;

    // ---- Players and the hand (set by the dispatcher) -----------------------------------------------
    ::hovk::PlayerProfiles PlayerProfiles;
    Flag HandInProgress = False;
    // From a hand's result until it has been shown: a player-left message stays undispatched.
    Flag HandOver = False;
    // Hold-back of plug-in relay messages after a hand result; a buffer holds a message while
    // its byte 3 is not 0.
    Flag HoldFlag1 = False;
    Flag HoldFlag2 = False;
    WireMessage HeldMessage1{};
    WireMessage HeldMessage2{};
    int16_t TimeoutLimit = 0;
    int16_t TurnTimeLimit = 10;      // seconds
    int16_t CountdownSeconds = 0;  // shown in the label Number
    Flag TurnTimeoutArmed = False;
    // CmdSeatName, CmdPlayerInfo or CmdWatchHand messages of the current set of four.
    int16_t SeatMessageCount = 0;
    Flag SeatShuffleAnnounced = False;
    Flag WaitingScreenOn = False;     // the next ready countdown shows the seat-change screen
    Flag SeatChangeScreenOn = False;  // the seat-change screen is showing
    std::string WaitingAdUrl;
    Flag TableResetDone = False;  // the table has been reset for the next hand
    Flag SpeechBubblesOn = False;
    int16_t HandNumber = 0;
    // Set by a new hand, cleared by its first result message: the hand has no result yet.
    Flag HandResultAwaited = False;
    int16_t PlayerCount = 0;
    Flag AdPageFailed = False;
    TileCode BaoTile = -1;
    Flag BaoRevealedToOwn = False;
    int32_t WealthRate = 0;
    std::array<int32_t, 4> SeatWealthRates{};  // by RelativeSeat; 0 a seat without one
    // Each seat's VoiceVariant as chosen when the set of four profiles arrived; the sound
    // settings window puts male players' variants back from it.
    FixedTable<std::string, 4> SavedVoiceVariants;

    // ---- The new hand: what CmdNewHand leaves for the rest of the hand ------------------------
    // Offset 18 of the message: 0 no dice multiplier this hand; otherwise the stake is
    // multiplied by the sum of the first two dice. The result window reads it.
    uint8_t DiceMultiplier = 0;
    // The wealth multiplier's caption as the hand started (empty without one), for the result
    // window.
    std::string WealthCaption;
    // -1 once a hand has started at this table.
    Flag TableInPlay = False;

    // ---- Table layout: flags the start-up layout gives their first values ----------------------
    // Set at start-up, at every game start and after a player leaves; cleared by the first
    // waiting notice after that.
    Flag GameRunning = False;
    // The four seat names of the current set have arrived.
    Flag SeatNamesComplete = False;
    // The plug-in is to be stopped once the running result display ends.
    Flag PluginExitPending = False;
    // 0 no result pending, 1 a hand result handed to the plug-in's box phase and waiting for
    // display, 2 result shown.
    int16_t ResultStage = 0;

    // ---- Player turn ---------------------------------------------------------------------------
    // 0 prompt open, 1 claim buttons answered, 2 an own action being handled, 3 timed out.
    int16_t TurnInputState = 0;
    Flag TingAfterChiShown = False;  // the ting-discard chooser after a chi-ting has been opened
    int16_t TingChooserKind = 0;  // 0 none, 1 ting discards shown, 2 chi-ting pairs shown
    Flag HiddenByHideKey = False;
    int16_t TimeoutCount = 0;

    // ---- Shell ---------------------------------------------------------------------------------
    FixedTable<Flag, 9> BarButtonDisabled;
    FixedTable<Flag, 9> BarButtonLit;
    Flag StartNotPressed = True;
    Flag GlyphsNormal = True;
    int16_t ShuffleCaptionIndex = 0;
    FixedTable<std::string, 4> ShuffleCaptions;

    // ---- Chat --------------------------------------------------------------------------------
    Flag ChatSendAllowed = True;

    // ---- Sound switches and the picture and sound tables (filled by the media code) ---------------
    Flag MusicOn = True;
    Flag SystemSoundOn = True;
    Flag SoundOn = True;
    // The picture-id tables: resource ids as decimal text, filled once by BuildPictureTables.
    FixedTable<std::string, 20> ButtonPictures;
    FixedTable<std::string, 3> BirdPictures;
    FixedTable<std::string, 225> TilePictures;
    FixedTable<std::string, 18> ActionPictures;
    FixedTable<std::string, 16> DicePictures;
    FixedTable<std::string, 8> ClaimWordPictures;
    FixedTable<std::string, 20> AvatarPictures;
    FixedTable<std::string, 8> DialogButtonPictures;
    FixedTable<std::string, 4> CompassPictures;
    FixedTable<std::string, 3> SparePictures;
    FixedTable<std::string, 3> PenaltyBubblePictures;
    FixedTable<std::string, 3> FlowerBubblePictures;
    FixedTable<std::string, 3> FlowerKongBubblePictures;
    FixedTable<std::string, 6> PhotoPictures;
    FixedTable<std::string, 13> IconPictures;
    // Elements 1..7: music, discard, deal, shuffle, dice, warning, bao change.
    FixedTable<std::string, 8> SoundFiles;
    std::string VoiceFolder;

    // ---- Plug-in, results and treasure boxes --------------------------------------------------------
    // -1 unavailable, 0 idle or stopped, 1 running, 2 running with treasure boxes.
    int16_t PropPluginState = 0;
    std::unique_ptr<PropPlugin> PropPluginObject;
    Flag PluginPollOn = False;
    Flag ScoreFormPending = False;  // the result window waits for the win animation to end
    Flag ResultDisplayPending = False;
    Flag BoxInfoAnnounced = False;
    Flag DrawnHand = False;
    Flag BoxPhaseEnded = False;  // the end of the box phase has run once
    Flag BoxChosen = False;
    Flag BoxCountdownOn = False;
    int16_t BoxCountdownTicks = 0;
    int16_t BoxCountdownSeconds = 0;
    FixedTable<double, 4> BoxPrizes;  // coins won per seat; entry 0 the own seat
    BoxAwardTable BoxAwards;
    FixedTable<std::string, 4> BoxPrizeTexts;
};

// The 800 x 600 layout: any scale but the full one (the scales are only ever 1.0 and 0.78125).
inline bool SmallLayout(const GameState& state) { return state.ScaleX != 1.0f; }

// The plug-in to call, or null: it is called only while its state is above 0.
inline PropPlugin* RunningPlugin(GameState& state) {
    return state.PropPluginState > 0 ? state.PropPluginObject.get() : nullptr;
}

}  // namespace hovk
