// The heartbeat. Each step has an on/off flag and a tick counter that every tick advances; a
// step runs when its counter has reached its threshold and its flag is on, and a counter that
// reached its threshold with the flag off starts again from 0.
#include "connection/Heartbeat.h"

#include <algorithm>

#include "anigif/BombPlayer.h"
#include "connection/LobbyMessages.h"
#include "connection/PluginPolling.h"
#include "connection/Receiving.h"
#include "connection/Reconnect.h"
#include "core/Commands.h"
#include "core/Rings.h"
#include "dispatch/Dispatch.h"
#include "media/PictureResources.h"
#include "media/Sound.h"
#include "platform/Errors.h"
#include "platform/Keys.h"
#include "results/PropPluginControl.h"
#include "results/ResultWindows.h"
#include "shell/Leaving.h"
#include "shell/ButtonBar.h"
#include "table/TableReset.h"
#include "turn/TurnInput.h"

namespace hovk {

namespace {

constexpr int SendThreshold = 1;
constexpr int ReceiveThreshold = 2;
constexpr int LoginThreshold = 4;
constexpr int BlinkThreshold = 8;
constexpr int WatchThreshold = 1;
constexpr int BubbleThreshold = 40;
// About 500 s of receive runs without a dispatched message during a hand.
constexpr int ReceiveWatchdogLimit = 5000;

// Plug-in relay messages held back after a hand result, by Params(0) \ 8.
constexpr int HeldRelayGroup1 = 129;
constexpr int HeldRelayGroup2 = 386;

bool StepDue(int32_t& ticks, int threshold, bool on) {
    if (ticks < threshold) return false;
    if (!on) ticks = 0;
    return on;
}

bool Connected(Client& client) { return client.Main().Winsock1.State() == SocketState::Connected; }

// The login step sends the login of a direct connection; the tunnel sends it when the
// proxy's handshake is done.
bool LoginIsOut(const GameState& state) { return !state.LoginPending && state.ProxyHandshakeDone != False; }

// A result that came during the bao-change animation shows once the animation is over. It does
// not wait for the animation's backdrop, which a minimise hides on its own, and a window still
// minimised when the animation ends shows it once it is restored.
void ShowPendingResultWindow(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    if (BombPlayerAction(client) != 0) return;
    if (main.Img_bg.Visible()) main.Img_bg.SetVisible(false);
    if (!state.ScoreFormPending || main.WindowState() == WindowState::Minimized) return;
    ScoreForm& score = Score(client);
    score.Move(main.Left() + (main.Width() - score.Width()) / 2, main.Top() + (main.Height() - score.Height()) / 2);
    score.Show();
    score.ZOrder(0);
    state.ScoreFormPending = False;
}

void SendStep(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    if (!WholeMessageWaiting(state.SendReadIndex, state.SendWriteIndex)) {
        state.SendPending = false;
    } else if (Connected(client) && !LoginIsOut(state)) {
        // A new connection starts with the login or the reconnect login (or, through a
        // proxy, with the handshake); what is queued waits for it.
    } else if (Connected(client)) {
        int32_t next = state.SendReadIndex;
        const WireMessage message = TakeMessage(state.SendRing, next);
        const int command = message[WireOffset::Command];
        const int group = (message[WireOffset::Params] * 256 + message[WireOffset::Params + 1]) / 8;
        if (command == CmdPropRelay && state.HoldFlag1 && group == HeldRelayGroup1) {
            state.HeldMessage1 = message;
            state.HoldFlag1 = False;
        } else if (command == CmdPropRelay && !state.HandInProgress && state.HoldFlag2 && group == HeldRelayGroup2) {
            state.HeldMessage2 = message;
            state.HoldFlag2 = False;
        } else if (!main.Winsock1.SendData(message)) {
            // The connection was gone before the socket had said so: the message stays first
            // in the ring and goes out on the connection that takes this one up.
            state.SendTicks = 0;
            return;
        }
        state.SendReadIndex = next;
    } else {
        // The messages stay queued until a later send request finds the socket up.
        state.SendPending = false;
    }
    state.SendTicks = 0;
}

// The server has gone silent during a hand: the table is given up.
void GiveUpSilentTable(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    if (FindLobbyWindow(client) == 0) EndProgram("the server went silent and the lobby is gone");
    main.Sysmsg(0).Clear();
    main.Sysmsg(0).AddItem("已经与服务器断开连接，请重新入座！");
    if (state.PropPluginState > PluginState::Off) StopPropPlugin(client, PluginExit::TableLeft);
    main.SetWindowState(WindowState::Minimized);
    RestoreLobbyWindow(client);
    state.TableResetDone = False;
    CloseSession(client);
    ResetSeatRecords(client);
    ClearTableAndLayWalls(client);
}

// The messages that complete a hand's result: the results, the revealed tiles, the score
// details and the box announcement sent among them.
bool CompletesHandResult(uint8_t command) {
    return command == CmdHandResult || command == CmdRevealTiles || command == CmdScoreDetail || command == CmdBoxInfo;
}

// A departure waits for the hand's result, but the messages that complete the result do not
// wait for the departure: the server need not send them first, and held behind it they would
// never come, or come after the departure had cleared the seats and started the ready
// countdown that a reveal takes for a turn's. The first of them behind the head, short of the
// next hand, is brought to the head; the messages it passes keep their order.
bool BringResultMessageForward(GameState& state) {
    const int waiting = RingBytesWaiting(state.ReceiveReadIndex, state.ReceiveWriteIndex) / MessageSize;
    for (int n = 1; n < waiting; ++n) {
        const uint8_t command = CommandBehind(state.ReceiveRing, state.ReceiveReadIndex, n);
        if (command == CmdNewHand) return false;
        if (CompletesHandResult(command)) {
            MoveToHead(state.ReceiveRing, state.ReceiveReadIndex, n);
            return true;
        }
    }
    return false;
}

// True when the message at the head of the ring was left there: a departure while the hand's
// result has not been shown yet.
bool HoldDeparture(Client& client, int32_t start, const ReceivedMessage& message) {
    GameState& state = client.state;
    if (!state.HandOver || message.Header().Command != CmdPlayerLeft) return false;
    state.ReceiveReadIndex = start;
    MainWindow& main = client.Main();
    if (message.Header().SeatBit != state.SeatHands[0].SeatBit && !main.TimerKeepAlive.Enabled())
        main.TimerKeepAlive.SetEnabled(true);
    return true;
}

void DispatchReceived(Client& client, ReceivedMessage& message) {
    if (client.state.HandInProgress) client.state.ReceiveWatchdogTicks = 0;
    DispatchServerMessage(client, message);
}

void ReceiveStep(Client& client) {
    GameState& state = client.state;
    if (state.HandInProgress) {
        ++state.ReceiveWatchdogTicks;
        if (state.ReceiveWatchdogTicks >= ReceiveWatchdogLimit) {
            GiveUpSilentTable(client);
            state.ReceiveWatchdogTicks = 0;
        }
    }
    if (WholeMessageWaiting(state.ReceiveReadIndex, state.ReceiveWriteIndex)) {
        const int32_t start = state.ReceiveReadIndex;
        ReceivedMessage message = DecodeReceivedMessage(client);
        if (!HoldDeparture(client, start, message)) {
            DispatchReceived(client, message);
        } else if (BringResultMessageForward(state)) {
            ReceivedMessage result = DecodeReceivedMessage(client);
            DispatchReceived(client, result);
        }
    }
    // One message per tick while more wait.
    state.ReceiveTicks = WholeMessageWaiting(state.ReceiveReadIndex, state.ReceiveWriteIndex) ? 1 : 0;
}

void LoginStep(Client& client) {
    GameState& state = client.state;
    PostLobbyMessage(client, LobbyMsgEnter);
    if (Connected(client)) {
        state.AwaitingLoginReply = True;
        PostLobbyMessage(client, LobbyMsgConnected);
        client.Main().Winsock1.SendData(state.LoginMessage);
        WatchForLoginAnswer(client);
        state.ConnectionWatchOn = true;
        state.WatchTicks = 0;
        state.LoginPending = false;
    }
    if (PropPlugin* plugin = RunningPlugin(state)) plugin->rec_state(3, true, 0);
    state.LoginTicks = 0;
}

void LoadButtonPicture(Client& client, int button, BarPicture pair, bool lit = false) {
    LoadResourcePicture(client, BarPictureId(client.state, pair, lit), "GIF", client.Main().AnNiu[button]);
}

void BlinkStep(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    if (state.BlinkCount > 0) {
        --state.BlinkCount;
        if (state.BlinkImage >= 0 && state.BlinkImage != state.DiscardImage)
            main.MJ_Image[state.BlinkImage].SetVisible(true);
        if (state.DiscardImage >= 0) {
            Image& discard = main.MJ_Image[state.DiscardImage];
            discard.SetVisible(!discard.Visible());
        }
        state.BlinkImage = state.DiscardImage;
    } else if (state.DiscardImage >= 0) {
        main.MJ_Image[state.DiscardImage].SetVisible(true);
    }
    // A count of 8 gives four flashes.
    if (state.ChatBlinkCount < 1) {
        LoadButtonPicture(client, BarChat, BarPicture::Chat);
    } else {
        const int before = state.ChatBlinkCount--;
        LoadButtonPicture(client, BarChat, BarPicture::Chat, before % 2 == 1);
    }
    state.BlinkTicks = 0;
}

// Each second of a countdown is due a whole second after the one before, counted from the
// countdown's start and not from the tick that ran the last step: a late tick delays its own
// step alone, and the countdown as a whole keeps to the clock. When the ticks stall for longer
// than a second, the seconds that fell due meanwhile are counted one per tick until the
// countdown has caught up, so that none is skipped and the time-out still comes when its
// second is due.
bool SecondPassed(Client& client, int64_t& last_due_ms) {
    if (client.clock().NowMs() < last_due_ms + 1000) return false;
    last_due_ms += 1000;
    return true;
}

// While the client is logged out the countdowns stand still: their due times move on with the
// clock, so that after a relogin each goes on from where it stood rather than counting the
// time spent reconnecting, which would run a turn out before the player has it back. A due
// time is never later than now, where a countdown that starts while logged out puts it.
void HoldCountdownsWhileLoggedOut(Client& client) {
    GameState& state = client.state;
    const int64_t now = client.clock().NowMs();
    if (!state.LoggedIn) {
        const int64_t passed = now - state.CountdownClockMs;
        state.LastTurnSecond = std::min(state.LastTurnSecond + passed, now);
        state.LastReadySecond = std::min(state.LastReadySecond + passed, now);
    }
    state.CountdownClockMs = now;
}

void ShowCountdown(MainWindow& main, int16_t seconds, Color colour) {
    main.Number.SetCaption(std::to_string(seconds));
    main.Number.SetForeColor(colour);
}

void HideCountdown(MainWindow& main) {
    main.Time_Img.SetVisible(false);
    main.Number.SetVisible(false);
}

void TurnTimedOut(Client& client) {
    GameState& state = client.state;
    state.TurnInputState = TurnInput::TimedOut;
    if (!state.HiddenByHideKey && !state.BaoRevealedToOwn) {
        ++state.TimeoutCount;
        if (state.TimeoutLimit > 0 && state.TimeoutCount >= state.TimeoutLimit) {
            if (PropPlugin* plugin = RunningPlugin(state)) plugin->SetKeyDown(Key::F1);
            MainForm::Pic1_KeyDown(client, Key::F1, 0);
        }
    }
    HideCountdown(client.Main());
    state.CountdownSeconds = state.BaoRevealedToOwn ? 0 : state.TurnTimeLimit;
    state.TurnCountdownOn = false;
    if (state.TingChooserKind != TingChooser::None)
        MainForm::Chi_Click(client, 0);
    else
        AutoPlayOnTimeout(client);
}

void TurnCountdownStep(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    if (state.CountdownSeconds > 0) {
        --state.CountdownSeconds;
        const bool warning = state.CountdownSeconds <= 5;
        ShowCountdown(main, state.CountdownSeconds, warning ? Red : Green);
        if (warning && state.SoundOn) {
            PlaySoundFile(client, state.SoundFiles[SoundWarning], 0);
            SetSoundVolume(client, 3000);
        }
    } else if (state.CountdownSeconds == 0 && !state.TurnTimeoutArmed) {
        HideCountdown(main);
        state.CountdownSeconds = state.TurnTimeLimit;
        state.TurnCountdownOn = false;
    } else if (state.CountdownSeconds == 0 && state.TurnInputState < TurnInput::OwnAction) {
        TurnTimedOut(client);
    }
    // Armed with an own action under way: the check repeats every second.
}

void ReadyCountdownStep(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    if (state.CountdownSeconds > 0) {
        --state.CountdownSeconds;
        ShowCountdown(main, state.CountdownSeconds, state.CountdownSeconds < 6 ? Red : Green);
        return;
    }
    HideCountdown(main);
    if (!state.TableResetDone) {
        LoadButtonPicture(client, BarStart, BarPicture::Continue);
        state.BarButtonDisabled[BarStart] = True;
    }
    SendReadyForNextHand(client);
    state.ReadyCountdownOn = false;
}

void ConnectionWatchStep(Client& client) {
    GameState& state = client.state;
    if (!Connected(client)) {
        if (PropPlugin* plugin = RunningPlugin(state)) plugin->rec_state(3, false, 0);
        if (FindLobbyWindow(client) == 0) EndProgram("the connection is lost and the lobby is gone");
        if (state.ReconnectAllowed) {
            state.LoggedIn = False;
            state.ConnectionWatchOn = false;
            state.WatchTicks = 0;
            LoadReconnectWindow(client);
        }
    }
    state.WatchTicks = 0;
}

void BubbleStep(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    main.Speak[state.BubbleSeat].SetVisible(false);
    main.tsSpeak[state.BubbleSeat].SetVisible(false);
    main.Words.SetVisible(false);
    state.BubbleTicks = 0;
}

}  // namespace

void WatchForLoginAnswer(Client& client) {
    Timer& timer = client.Main().TimerLoginAnswer;
    timer.SetInterval(LoginAnswerWaitMs);
    timer.SetEnabled(true);
}

std::string ServerAddressText(const GameState& state) {
    return state.ServerHost + ":" + std::to_string(state.ServerPort);
}

namespace MainForm {

void TimerBong_Timer(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    // Steps that wait let other events run; the heartbeat must not start again meanwhile.
    main.TimerBong.SetEnabled(false);
    ++state.SendTicks;
    ++state.ReceiveTicks;
    ++state.LoginTicks;
    ++state.BlinkTicks;
    ++state.WatchTicks;
    ++state.BubbleTicks;

    ShowPendingResultWindow(client);
    if (StepDue(state.SendTicks, SendThreshold, state.SendPending)) SendStep(client);
    if (StepDue(state.ReceiveTicks, ReceiveThreshold, state.ReceivePending)) ReceiveStep(client);
    if (StepDue(state.LoginTicks, LoginThreshold, state.LoginPending)) LoginStep(client);
    if (StepDue(state.BlinkTicks, BlinkThreshold, state.BlinkOn)) BlinkStep(client);
    HoldCountdownsWhileLoggedOut(client);
    if (state.LoggedIn && state.TurnCountdownOn && SecondPassed(client, state.LastTurnSecond))
        TurnCountdownStep(client);
    if (state.LoggedIn && state.ReadyCountdownOn && SecondPassed(client, state.LastReadySecond))
        ReadyCountdownStep(client);
    if (StepDue(state.WatchTicks, WatchThreshold, state.ConnectionWatchOn)) ConnectionWatchStep(client);
    if (StepDue(state.BubbleTicks, BubbleThreshold, state.BubbleTimerOn)) BubbleStep(client);
    if (state.PluginPollOn) ServePlugin(client);
    // Also after a step has left the table.
    main.TimerBong.SetEnabled(true);
}

void TimerLobbyWatch_Timer(Client& client) {
    const SocketState socket = client.Main().Winsock1.State();
    if (socket == SocketState::Connected || socket == SocketState::Connecting) return;
    // A client started without a lobby has none to lose.
    if (client.state.LobbyTitle.find_first_not_of(' ') == std::string::npos) return;
    if (FindLobbyWindow(client) == 0) EndProgram("the lobby window is gone and there is no connection");
}

void TimerLoginAnswer_Timer(Client& client) {
    client.Main().TimerLoginAnswer.SetEnabled(false);
    if (client.state.AwaitingLoginReply && Connected(client))
        ReportLine(ServerAddressText(client.state) + ": no answer to the login " + std::to_string(LoginAnswerWaitMs / 1000) +
                   " s after it went out; still waiting");
}

void TimerKeepAlive_Timer(Client& client) {
    CommandRecord keep_alive;
    keep_alive.Command = CmdKeepAlive;
    keep_alive.SeatBit = client.state.SeatHands[0].SeatBit;
    SendCommand(client, keep_alive);
}

}  // namespace MainForm

}  // namespace hovk
