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

// Per seat s: (0, s) the caption of its prize line, (1, s) extra lines separated by "|".
using BoxAwardTable = FixedTable<FixedTable<std::string, 4>, 2>;

// Boolean flags shared with the game code are 16-bit integers holding -1 for true, 0 for false.
// Set them with True and False; test them as truth values (`if (state.LoggedIn)`,
// `if (!state.LoggedIn)`), never against True, since a stored value other than -1 still counts
// as set.
using Flag = int16_t;
constexpr Flag True = -1;
constexpr Flag False = 0;

// Where the SOCKS5 handshake stands: a request due to be sent, or sent and awaiting its reply.
enum class ProxyStep : uint8_t {
    Idle = 0,
    GreetingDue = 1,
    GreetingSent = 2,
    SignInDue = 3,
    SignInSent = 4,
    ConnectDue = 5,
    ConnectSent = 6,
};

// The player's turn input, in the order it moves on: the heartbeat's time-out acts only before
// an own action is being handled.
enum class TurnInput : int16_t {
    PromptOpen = 0,     // the prompt is open
    ClaimAnswered = 1,  // the claim buttons were answered
    OwnAction = 2,      // an own action is being handled
    TimedOut = 3,       // the turn timed out
};

// A claim button as the current offer leaves it.
enum class ClaimButtonState : int16_t {
    NotOffered = 0,
    Offered = 2,  // lit and clickable
};

// The ting chooser that is open.
enum class TingChooser : int16_t {
    None = 0,
    TingDiscards = 1,  // the discards that declare ting
    ChiTingPairs = 2,  // the chi pairs of a chi-ting
};

// A hand result on its way to the screen.
enum class ResultPhase : int16_t {
    None = 0,        // no result pending
    InBoxPhase = 1,  // handed to the plug-in's treasure-box phase, waiting for display
    Shown = 2,
};

// The lobby plug-in; its methods are called only above Off.
enum class PluginState : int16_t {
    Unavailable = -1,  // unavailable or being loaded
    Off = 0,           // failed or stopped
    Running = 1,       // running without treasure-box information
    RunningWithBoxes = 2,
};

// Exactly 128 messages, so a message that starts at a multiple of MessageSize never runs
// past the end of the array.
inline constexpr int RingSize = 128 * MessageSize;
using ByteRing = std::array<uint8_t, RingSize>;

inline constexpr int ProxyBufferSize = 1024;

// How the command line asks the client to reach the game server.
inline constexpr int16_t ProxyKindDirect = 0;
inline constexpr int16_t ProxyKindSocks5 = 5;
// A proxy-kind field that is not a number: like every kind but 0 and 5, no connection.
inline constexpr int16_t ProxyKindUnreadable = -1;

// The bar buttons (AnNiu) by index.
inline constexpr int BarSend = 0, BarChat = 1, BarStart = 2, BarSettings = 3, BarHide = 4, BarResult = 5,
                     BarHistory = 6, BarRules = 7, BarExit = 8;

// What the seat-records reset (ResetSeatRecords) sets, reset together by assigning a fresh
// value. Besides these it resets the four SeatHand records field by field (a seat's account
// name, seat bit, tile codes and positions stay) and row 16 of each seat's SettlementDetail.
// A position's name and portrait index as the result window shows them.
struct ResultSeat {
    std::string Name;
    std::string PicIndex;
    bool operator==(const ResultSeat&) const = default;
};

struct SeatRecordTables {
    // Account names by the server's seat index; appended to by the seat-name messages.
    FixedTable<std::string, 4> SeatNames;
    // This hand's score per seat.
    FixedTable<double, 4> HandScore;
    TileCode SpecialTile = -1;
    TileCode BaoTile = -1;
    // -1: the next single draw comes from the front of the wall.
    Flag DrawFromFront = True;
    // -1 while the own seat may discard.
    Flag OwnDiscardTurn = False;
    // CmdSeatName, CmdPlayerInfo or CmdWatchHand messages of the current set of four.
    int16_t SeatMessageCount = 0;
    // Element (RelativeSeat - 1) + 3 * row: another seat's tiles as the reveal sent them.
    FixedTable<int16_t, 63> RevealedTiles;
    // Images of the right seat's discards, in the order they were laid.
    FixedTable<int16_t, 24> RightDiscardImages;
    int16_t RightDiscardCount = 0;
    // Element RelativeSeat + 4 * k: the images of the tiles a seat has laid aside face up.
    FixedTable<int16_t, 32> AsideTileImages;
    // The first seat that won this hand (RelativeSeat), -1 none.
    int16_t WinnerSeat = -1;
    // The hand-result messages of the current hand.
    int16_t ResultMessageCount = 0;
    Flag HandInProgress = False;

    bool operator==(const SeatRecordTables&) const = default;
};

// What is cleared once the walls have been built for a new hand, reset together by assigning a
// fresh value. The count of TingCandidates is cleared with them; the codes behind it are not.
struct WallBuildTables {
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
    // The byte the next CmdClaim carries at offset 17.
    uint8_t ClaimExtra = 0;
    // Tiles the own seat may not discard right after a chi, while BarredDiscardsOn is set.
    Flag BarredDiscardsOn = False;
    FixedTable<int16_t, 2> BarredDiscards;
    // The score-detail messages of the current hand.
    int16_t ScoreDetailCount = 0;
    // The wall tiles whose faces the reveal at the end of a hand sent.
    FixedTable<int16_t, 5> EndWallCodes;
    FixedTable<int16_t, 5> EndWallImages;
    uint8_t EndWallCount = 0;
    // The ting offer: its mode and what was chosen of it.
    int16_t TingMode = 0;
    Flag TingAfterChi = False;
    Flag TingChosen = False;
    // RelativeSeat of the first seat that declared ting in this hand, -1 none.
    int16_t FirstTingSeat = -1;
    TingChooser TingChooserKind = TingChooser::None;
    Flag TingAfterChiShown = False;  // the ting-discard chooser after a chi-ting has been opened

    bool operator==(const WallBuildTables&) const = default;
};

// The groups above are bases, so their fields read as every other field of the state
// (`state.WinnerSeat`) and a reset is one assignment to the group.
struct GameState : SeatRecordTables, WallBuildTables {
    // ---- Layout -------------------------------------------------------------------------
    // Layout factors: 1.0 on a screen of at least 1024 x 768, 0.78125 otherwise.
    float ScaleX = 1.0f;
    float ScaleY = 1.0f;

    // ---- Command line (start-up) ---------------------------------------------------------
    std::string UserName;
    std::string LoginCredential;  // handed on to the plug-in; never written anywhere else
    std::string ServerHost;
    // The ports, 1..65535; 0 when the command line's field was not a port.
    uint16_t ServerPort = 0;
    std::string PlaceText;
    int16_t ProxyKind = 0;
    std::string ProxyHost;
    uint16_t ProxyPort = 0;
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
    // The chat line the next CmdChat carries (the byte the next CmdClaim carries at 17 is
    // ClaimExtra, cleared with the walls).
    std::string OutgoingChat;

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
    // When the last counted second of each countdown was due, in the clock's monotonic
    // milliseconds. Whoever starts a countdown sets it to now, so that its first step is due a
    // whole second later and every later one a whole second after the one before.
    int64_t LastTurnSecond = 0;
    int64_t LastReadySecond = 0;
    // The clock at the heartbeat's last look at the countdowns: the time up to a look that finds
    // the client logged out is not counted.
    int64_t CountdownClockMs = 0;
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
    ProxyStep ProxyState = ProxyStep::Idle;
    std::array<uint8_t, ProxyBufferSize> ProxyBuffer{};
    int32_t ProxyWriteIndex = 0, ProxyReadIndex = 0;
    // The game server's IPv4 address, found before the proxy is greeted; the CONNECT names it.
    std::array<uint8_t, 4> ProxyTarget{};

    // ---- Reconnection ------------------------------------------------------------------------
    int16_t ReconnectSeconds = 1;
    int16_t ReconnectAttempts = 0;

    // ---- Receiving: the ting offer (the mode and flags are cleared with the walls) ----------------
    // Entry 0 the number of candidates, then the candidate tile codes. Only the count is
    // cleared with the walls; the codes behind it stay until the next offer overwrites them.
    FixedTable<int16_t, 15> TingCandidates;

    // ---- Plug-in items fetched by the heartbeat ----------------------------------------------------
    int16_t PluginItemKind = -1;
    std::string PluginItemText;
    std::vector<uint8_t> PluginItemPicture;  // the picture file's bytes, not yet decoded
    std::vector<uint8_t> PluginOutMessage;
    std::vector<int32_t> PropMessageLayout;
    std::vector<int32_t> PropMessageParams;

    // ---- Tile and seat model ----------------------------------------------------------------------
    ::hovk::SeatHands SeatHands = InitialSeatHands();
    // MJ_Image indexes of the next tile drawn from the front and from the back of the wall.
    int16_t WallFront = 0;
    int16_t WallBack = 0;
    // -1: the next deal or draw leaves the tile in the middle where it stands (a kong's
    // replacement, or a draw the server flags so); every deal or draw clears it.
    Flag SkipDiscardFiling = False;
    // The MJ_Image of the bao tile's place in the wall.
    int16_t BaoWallSlot = 0;
    // The latest discard in the middle of the table (-1 none) and its copies.
    int16_t DiscardImage = -1;
    int16_t MiddleTileImage = -1;
    TileCode MiddleTileCode = 0;
    TileCode LastDiscardCode = 0;
    uint8_t LastDiscarder = 0;
    // Working tile cell sizes by RelativeSeat, set by each layout routine before use.
    FixedTable<int16_t, 4> SeatTileWidth;
    FixedTable<int16_t, 4> SeatTileHeight;
    FixedTable<int16_t, 4> KongAdjust;
    // The confirmed claim being laid out: the claimant's RelativeSeat, its three tile codes
    // (Params(1), Params(3), Params(2) of the broadcast) and the byte at its offset 17.
    int16_t ClaimantSeat = 0;
    FixedTable<int16_t, 3> ClaimTiles;
    int16_t ReceivedClaimExtra = 0;
    // The discard cursor of the seat whose row took the latest tile, before that tile.
    int16_t SavedDiscardX = 0;
    int16_t SavedDiscardY = 0;
    // Element SuitIndex + 4 * (rank - 1): how many of each tile became visible this hand.
    FixedTable<int16_t, 36> SeenTileGrid;

    // The per-seat detail rows of the score details, [seat][row]; only row 16 is cleared with
    // the seat records.
    FixedTable<FixedTable<int16_t, 101>, 4> SettlementDetail;

    // ---- Players and the hand (set by the dispatcher) -----------------------------------------------
    ::hovk::PlayerProfiles PlayerProfiles;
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
    Flag BaoRevealedToOwn = False;
    int32_t WealthRate = 0;
    std::array<int32_t, 4> SeatWealthRates{};  // by RelativeSeat; 0 a seat without one
    // Each seat's VoiceVariant as chosen when the set of four profiles arrived; the sound
    // settings window puts male players' variants back from it.
    FixedTable<std::string, 4> SavedVoiceVariants;
    // Per voice variant ("10" to "40"): already given to a player of that gender in the
    // current set of four profiles.
    FixedTable<Flag, 6> MaleVoiceTaken;
    FixedTable<Flag, 6> FemaleVoiceTaken;
    // What the result window and the hand history show for each position (by RelativeSeat).
    FixedTable<ResultSeat, 4> ResultSeats;
    // Watching: the four profiles in arrival order until they are seated; a slot is free
    // while its command byte (offset 3) is 0.
    FixedTable<WireMessage, 4> SpectatorProfileStore;
    // The page the login answer names for the table's advertisement.
    std::string AdPageUrl;
    // Each position's score over the session, for the results.
    FixedTable<double, 4> TotalScore;
    // What the hand-result messages leave for the result window, by RelativeSeat: each seat's
    // coin change, whether its win was capped (1) and the note of the fourth message.
    FixedTable<int32_t, 4> HandCoinChange;
    FixedTable<int16_t, 4> HandWinnerFlags;
    std::string HandResultNote;
    // Byte 13 of the fourth score detail: 1 when the note is shown to the seats that gained.
    uint8_t HandNoteShown = 0;
    // -1 when a seat dealt in to the last won hand: wins and losses are then counted by it.
    Flag HandDealtIn = False;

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
    ResultPhase ResultStage = ResultPhase::None;

    // ---- Watching: the restore of a table joined in the middle of a hand -----------------------
    // From the watched-table message: the dealer's seat bit, the two dice, and the tile turned
    // face up over the back of the wall once the hands are laid.
    uint8_t WatchDealerSeat = 0;
    FixedTable<int16_t, 2> WatchDice;
    TileCode ShownWallTile = 0;
    // By RelativeSeat: the face-down discards each seat had made before the watcher came.
    FixedTable<int16_t, 4> WatchDiscardCounts;
    // How many wall images from the front the restored table takes (the largest a hand
    // message names) and the smallest back-of-wall value among them.
    int16_t WatchLaidLimit = 0;
    int16_t WatchBackMin = 0;
    // Offset from WallFront of the next image a restore lays; it counts past 112 on a crowded
    // table, so images are always taken modulo 112.
    int32_t WatchLaidOffset = 0;
    // -1 once a restore is complete: discards and claims are shown with their live effects.
    Flag WatchingLive = False;

    // ---- Player turn ---------------------------------------------------------------------------
    TurnInput TurnInputState = TurnInput::PromptOpen;
    Flag HiddenByHideKey = False;
    int16_t TimeoutCount = 0;
    // Own concealed slots of the claim choices: kongs (entry 0 the group or tile sent) and chi
    // pairs (entries 0 and 1 the pair sent, lower slot first).
    FixedTable<int16_t, 10> KongOptions;
    FixedTable<int16_t, 10> ChiOptions;
    // The tile code each image Chi(i) of an open ting-discard chooser discards: a candidate
    // without a tile of its own is not shown, so image i need not stand for candidate i + 1.
    FixedTable<int16_t, 10> TingChooserCodes;
    // What the own kong claims carry at offset 17; nothing here ever counts it, so it stays 0.
    int16_t PendingKongGroups = 0;
    // A claim or pass has gone out for the current offer: a pass goes out at most once.
    Flag ClaimAnswered = False;
    // Per claim button Operation(0..4): whether the current offer lets it be clicked.
    FixedTable<ClaimButtonState, 5> OperationButtonState;
    // The offered-claims mask of the last offer that held a kong bit: which kongs to look for.
    int16_t OfferedOps = 0;
    // The wall tile the restore of a watched table lays face up over the back of the wall, until
    // the next hand; -1 none, as a playing client always has it.
    int16_t ShownWallImage = -1;
    // -1 while the chat box has the keyboard focus; the table picture has it otherwise.
    Flag ChatHasFocus = False;
    // Towards opening the chat history: (0) is 1 once Alt was pressed, (1) once C was; shared
    // with the chat history window's own keys.
    FixedTable<int16_t, 2> TalkHotkeyState;

    // ---- Shell ---------------------------------------------------------------------------------
    FixedTable<Flag, 9> BarButtonDisabled;
    FixedTable<Flag, 9> BarButtonLit;
    Flag StartNotPressed = True;
    Flag GlyphsNormal = True;
    int16_t ShuffleCaptionIndex = 0;
    FixedTable<std::string, 4> ShuffleCaptions;
    // Minimising silenced the sound; restoring turns it back on.
    Flag SoundMutedByMinimise = False;
    // The own seat's video was asked for during this stay of the pointer on the prop label; the
    // plug-in's video on show, as its seat + 1 (0 none).
    Flag VideoRequested = False;
    int16_t ShownVideoSeat = 0;

    // ---- Chat --------------------------------------------------------------------------------
    Flag ChatSendAllowed = True;
    // The private line being typed: "你对" + addressee + "说 ：" (empty for a public line), the
    // addressee's seat bit (0 none) and the text that stood in the box when it was chosen.
    std::string PrivatePrefix;
    int16_t PrivateSeat = 0;
    std::string PrivateBody;
    // The box text from before a Backspace that reached into the prefix, and whether the next
    // change of the box takes the whole prefix away.
    std::string ChatTextAtBackspace;
    Flag PrefixBackspaced = False;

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
    PluginState PropPluginState = PluginState::Off;
    std::unique_ptr<PropPlugin> PropPluginObject;
    bool PluginLoadFailureReported = false;  // standard error tells of a failed load once a run
    // Why the history file beside the program is not this login's (an earlier run's that could
    // not be set aside, or one that the last leave could not delete): while it says, this login's
    // hands are neither written into that file nor read from it, and its leave does not delete
    // it. Empty while the history is this login's own.
    std::string HistoryNotOurs;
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
    // The pieces of the prize text being shown.
    std::vector<std::string> BoxPrizeLines;
    // The plug-in's box geometry and pictures, as its start-up reported them.
    BoxInfo PropBoxInfo;
    Picture BoxPicture;
    Picture PrizePicture;
    // Per seat the box chosen by the own player, or in advance for another seat; -1 none.
    FixedTable<int16_t, 4> ChosenBox{};
    // The prize count-up of TimerProp: its step, its number of steps, and whether it runs.
    int16_t PrizeTick = 0;
    int16_t PrizeSteps = 0;
    Flag PrizeCountUpOn = False;
    // Per seat the amount added per step and the amount shown now; the widest prize caption in
    // display units and the characters of the largest prize.
    struct PrizeCountUpState {
        FixedTable<float, 4> PrizeIncrements;
        FixedTable<double, 4> PrizeRunning;
        int16_t PrizeNameUnits = 0;
        int16_t PrizeDigits = 0;
    } PrizeCountUp;
    // Per seat the caption of its prize line.
    FixedTable<std::string, 4> PrizeNames;
    // A prop message's life on the table, counted in TimerProp ticks.
    Flag PropMessageOn = False;
    int16_t PropMessageTicks = 0;
    int16_t PropMessageTickLimit = 0;
    // -1 while the prop-store button shows its hover picture.
    Flag BankHoverShown = False;
};

// The 800 x 600 layout: any scale but the full one (the scales are only ever 1.0 and 0.78125).
inline bool SmallLayout(const GameState& state) { return state.ScaleX != 1.0f; }

// The plug-in to call, or null: it is called only while its state is above 0.
inline PropPlugin* RunningPlugin(GameState& state) {
    return state.PropPluginState > PluginState::Off ? state.PropPluginObject.get() : nullptr;
}

}  // namespace hovk
