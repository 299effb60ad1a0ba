// Start-up.
#include "connection/StartUp.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "chat/ChatInput.h"
#include "chat/ChatWindows.h"
#include "connection/Heartbeat.h"
#include "connection/LobbyMessages.h"
#include "connection/Receiving.h"
#include "connection/Socks5.h"
#include "core/Commands.h"
#include "core/Rings.h"
#include "core/SharedRoutines.h"
#include "media/PictureResources.h"
#include "media/Sound.h"
#include "platform/Errors.h"
#include "platform/Text.h"
#include "results/HandHistory.h"
#include "results/PropPluginControl.h"
#include "shell/ButtonBar.h"
#include "shell/HoverCards.h"
#include "shell/Leaving.h"
#include "shell/ShellServices.h"
#include "shell/SkinFrame.h"
#include "shell/WebPages.h"
#include "table/TableLayout.h"
#include "turn/TableKeys.h"
#include "turn/TurnInput.h"

namespace hovk {

namespace {

constexpr int FullHeight = 768, FullWidth = 1024;
constexpr float FramedHeightTwips = 11940, FramedWidthTwips = 15600;
constexpr float SmallScale = 0.78125f;
constexpr int LoginNameOffset = 16, LoginNameBytes = 16;
constexpr int LoginCredentialOffset = 32, LoginCredentialBytes = 240;
constexpr int LoginFlagOffset = 14;
constexpr size_t MaxCredentialBytes = 255;

// A whole number that fits `Number`, blanks around it allowed; nothing for anything else.
template <class Number = int16_t>
std::optional<Number> ExactFieldNumber(const std::string& field) {
    const std::string text = Trim(field);
    Number value = 0;
    const char* begin = text.data();
    if (!text.empty() && text[0] == '+') ++begin;
    auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || begin == text.data() + text.size()) return {};
    return value;
}

// As ExactFieldNumber, with 0 for anything else.
int16_t FieldNumber(const std::string& field) { return ExactFieldNumber(field).value_or(0); }

// A TCP port, 1..65535 (the kernel hands out ports from 32768 up, so the upper half is as
// common as the lower); 0 for anything else, which no connection is opened to.
uint16_t PortNumber(const std::string& field) {
    const std::optional<int32_t> port = ExactFieldNumber<int32_t>(field);
    return port && *port >= 1 && *port <= 65535 ? static_cast<uint16_t>(*port) : 0;
}

// Said once, when the line is read, for a port the client is going to connect to; each
// attempt that follows fails without a socket, as a failed connection leaves the client.
void SayIfNotAPort(const std::string& field, const char* name) {
    if (PortNumber(field) == 0)
        ReportLine(std::string("the ") + name + " \"" + field + "\" is not a port from 1 to 65535");
}

// The proxy kind decides where the client connects, so it is never guessed: a field that is
// not exactly a number reads as no kind at all, and the client connects nowhere rather than
// past the proxy the user set up.
int16_t ProxyKindField(const std::string& field) {
    const std::optional<int16_t> kind = ExactFieldNumber(field);
    if (!kind || (*kind != ProxyKindDirect && *kind != ProxyKindSocks5)) {
        std::fprintf(stderr, "hovk: the proxy kind \"%s\" is neither 0 nor 5; no connection is opened\n",
                     OneLine(field).c_str());
        std::fflush(stderr);
    }
    return kind.value_or(ProxyKindUnreadable);
}

// The watched player's account number: the number the text begins with, as the lobby writes
// it; a text that does not begin with one, or a number without a finite value, is 0.
double WatchedPlayerId(const std::string& text) {
    const double value = std::strtod(text.c_str(), nullptr);
    return std::isfinite(value) ? value : 0;
}

size_t CharacterCount(const std::string& utf8) {
    size_t count = 0;
    for (size_t pos = 0; pos < utf8.size(); pos += Utf8CharLength(utf8, pos)) ++count;
    return count;
}

uint8_t CredentialLength(const std::string& text) {
    return static_cast<uint8_t>(std::min(GbkLength(text), MaxCredentialBytes));
}

void PutText(WireMessage& message, int offset, int max_bytes, const std::string& utf8) {
    const std::string gbk = TruncateGbk(Utf8ToGbk(utf8), static_cast<size_t>(max_bytes));
    std::copy(gbk.begin(), gbk.end(), message.begin() + offset);
}

void SizeWindow(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    const ScreenSize screen = client.platform.screen;
    if (screen.height <= FullHeight) {
        main.SetTop(0);
        main.SetHeight(screen.height * TwipsPerPixel);
        main.Pic1.SetTop(0);
        main.Pic1.SetHeight(screen.height * TwipsPerPixel);
    } else {
        main.SetTop(0);
        main.SetHeight(FramedHeightTwips);
        PaintSkinFrame(client);
        main.Pic1.SetTop(20 * TwipsPerPixel);
        main.Pic1.SetHeight(main.Height() - 28 * TwipsPerPixel);
    }
    if (screen.width <= FullWidth) {
        main.SetLeft(0);
        main.SetWidth(screen.width * TwipsPerPixel);
        main.Pic1.SetLeft(0);
        main.Pic1.SetWidth(screen.width * TwipsPerPixel);
    } else {
        main.SetLeft(0);
        main.SetWidth(FramedWidthTwips);
        PaintSkinFrame(client);
        main.Pic1.SetLeft(8 * TwipsPerPixel);
        main.Pic1.SetWidth(main.Width() - 16 * TwipsPerPixel);
    }
    // A screen of exactly 1024 x 768 takes the full table without a frame.
    if (screen.height < FullHeight || screen.width < FullWidth) {
        state.ScaleX = state.ScaleY = SmallScale;
        main.Pic1.SetPicture(nullptr);
        main.Pic1.SetPicture(main.Pic2.GetPicture());
        main.Pic1.ZOrder(1);
        main.Host.Move(6, 200);
        main.Zhuang.Move(45, 200);
        for (int line = 0; line < 2; ++line) {
            FontSpec font = main.Sysmsg(line).Font();
            font.size = 8;
            main.Sysmsg(line).SetFont(font);
        }
    } else {
        state.ScaleX = state.ScaleY = 1.0f;
    }
}

void StartSound(Client& client) {
    GameState& state = client.state;
    InitSoundFiles(client);
    if (!state.SoundOn) return;
    InitSound(client, client.Main());
    StopSound(client);
    StartBackgroundMusic(client);
}

void ShowPlace(Client& client, const std::string& place) {
    Label& location = client.Main().Location;
    FontSpec font = location.Font();
    if (SmallLayout(client.state)) font.size = 10;
    if (CharacterCount(place) > 10) font.size -= 2;
    location.SetFont(font);
    location.SetCaption(place);
}

void OpenFirstConnection(Client& client) {
    GameState& state = client.state;
    if (state.ProxyKind == ProxyKindDirect) {
        ConnectDirectly(client);
    } else if (state.ProxyKind == ProxyKindSocks5) {
        state.LoginPending = false;
        ConnectThroughProxy(client);
    }
    // Any other kind: no connection until the lobby orders one.
}

// The boxes loaded later copy element 0's handler.
void WirePropControls(Client& client) {
    MainWindow& main = client.Main();
    main.TimerProp.OnTimer = [&client] { MainForm::TimerProp_Timer(client); };
    for (int i = 0; i <= main.ImgProp.UBound(); ++i) {
        if (main.ImgProp.Exists(i))
            main.ImgProp[i].OnClick = [&client](Control& box) { MainForm::ImgProp_Click(client, box.Index()); };
    }
    main.Bank.OnClick = [&client](Control&) { MainForm::Bank_Click(client); };
    main.Bank.OnMouseMove = [&client](Control&, const MouseEvent&) { MainForm::Bank_MouseMove(client); };
}

void WireEvents(Client& client) {
    MainWindow& main = client.Main();
    main.TimerBong.OnTimer = [&client] { MainForm::TimerBong_Timer(client); };
    main.TimerKeepAlive.OnTimer = [&client] { MainForm::TimerKeepAlive_Timer(client); };
    main.TimerLobbyWatch.OnTimer = [&client] { MainForm::TimerLobbyWatch_Timer(client); };
    main.TimerLoginAnswer.OnTimer = [&client] { MainForm::TimerLoginAnswer_Timer(client); };
    main.Winsock1.OnDataArrival = [&client](size_t) { MainForm::Winsock1_DataArrival(client); };
    main.Winsock1.OnClose = [&client] { MainForm::Winsock1_Close(client); };
    WireClaimControls(client);
    WireKeys(client);
    main.Winsock1.OnError = [&client](int number, const std::string& description) {
        MainForm::Winsock1_Error(client, number, description);
    };
    // Closing the window asks first; the shut-down unloads the window itself and ends the
    // program. Tearing a Client down (tests) unloads it without asking, and ends nothing.
    main.OnQueryUnload = [&client](bool&) { MainForm::Form_Unload(client); };
    WireTileInput(client);
    WirePropControls(client);
    WireChatWindows(client);
    WireChatInput(client);
    WireButtonBar(client);
    WireFrameEvents(client);
    WireHoverCards(client);
    WirePageEvents(client);
}

// The lobby's messages reach the main window from now on; every other message goes on to
// the window's own procedure.
void HookLobbyMessages(Client& client) {
    LobbyLink& link = client.lobby_link;
    link.RegisterWindow(client.Main().Caption());
    // The lobby finds the window by its caption, wherever that changes later.
    client.Main().OnCaptionChange = [&client] { client.lobby_link.RegisterWindow(client.Main().Caption()); };
    link.SetWindowProc([&client](WindowHandle window, uint32_t message, uint32_t wparam, uint32_t lparam) {
        return MainWindowProc(client, window, message, wparam, lparam);
    });
    client.state.OldWindowProc =
        link.SetWindowProc([&client](WindowHandle window, uint32_t message, uint32_t wparam, uint32_t lparam) {
            return HandleLobbyMessage(client, window, message, wparam, lparam);
        });
}

}  // namespace

void ReadCommandLine(Client& client, const std::string& line) {
    GameState& state = client.state;
    state.SpectatorMode = !line.empty() && line.back() != '$' ? True : False;
    std::string rest = line;
    auto next_field = [&rest] {
        const size_t dollar = rest.find('$');
        std::string field = rest.substr(0, dollar);
        rest = dollar == std::string::npos ? std::string() : rest.substr(dollar + 1);
        return field;
    };
    // The own account as the login carries it, GBK within its 16 bytes: the server knows the
    // player by that name, and every name it sends is compared with this one.
    state.UserName = GbkToUtf8(TruncateGbk(Utf8ToGbk(next_field()), LoginNameBytes));
    state.SeatHands[0].AccountName = state.UserName;
    state.LoginCredential = next_field();
    state.ServerHost = next_field();
    const std::string server_port = next_field();
    state.ServerPort = PortNumber(server_port);
    state.PlaceText = next_field();
    ShowPlace(client, state.PlaceText);
    if (state.SpectatorMode) {
        // The rest of a watching line is the watched player's id. Read as proxy or lobby
        // settings it would open no connection at all, so a watching client connects directly.
        state.PlayerProfiles[0].UserId = WatchedPlayerId(rest);
        state.ProxyKind = ProxyKindDirect;
        SayIfNotAPort(server_port, "server port");
        return;
    }
    state.ProxyKind = ProxyKindField(next_field());
    state.ProxyHost = next_field();
    const std::string proxy_port = next_field();
    state.ProxyPort = PortNumber(proxy_port);
    // Only the ports of the connection the kind opens matter; a direct line's proxy port is
    // usually 0.
    if (state.ProxyKind == ProxyKindDirect || state.ProxyKind == ProxyKindSocks5) SayIfNotAPort(server_port, "server port");
    if (state.ProxyKind == ProxyKindSocks5) SayIfNotAPort(proxy_port, "proxy port");
    state.ProxyUser = next_field();
    state.ProxyUserLength = CredentialLength(state.ProxyUser);
    state.ProxyPassword = next_field();
    state.ProxyPasswordLength = CredentialLength(state.ProxyPassword);
    state.CustomLobbyMode = FieldNumber(next_field()) == 1 ? True : False;
    state.LobbyTitle = next_field();
    state.WindowCaption = next_field();
    state.PropsSwitch = FieldNumber(next_field());
    state.PropsParam = FieldNumber(next_field());
}

void BuildLoginMessage(Client& client) {
    GameState& state = client.state;
    WireMessage& login = state.LoginMessage;
    login.fill(0);
    login[WireOffset::Command] = CmdLogin;
    login[LoginFlagOffset] = 1;
    // A name or credential longer than its field is cut to it, never split inside a character.
    PutText(login, LoginNameOffset, LoginNameBytes, state.UserName);
    PutText(login, LoginCredentialOffset, LoginCredentialBytes, state.LoginCredential);
}

void ConnectDirectly(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    ResetRingIndexes(client);
    main.TimerLoginAnswer.SetEnabled(false);
    main.Winsock1.RemoteHost = state.ServerHost;
    main.Winsock1.RemotePort = state.ServerPort;
    // A port field that was not a port has been said; the attempt ends as a failed one, with
    // no login under way.
    if (state.ServerPort != 0) {
        main.Winsock1.Connect();
    } else {
        main.Winsock1.Close();
        state.AwaitingLoginReply = False;
    }
    main.TimerBong.SetEnabled(true);
    state.LoginPending = true;
    state.LoginTicks = 0;
}

namespace MainForm {

void Form_Load(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    // The window comes with the pictures of its design before its load event runs; the
    // small layout takes Pic2's table picture from them.
    ApplyLayoutPictures(main);
    WireEvents(client);
    if (!client.running_copy_lock.Acquire(client.lobby_link.Directory())) {
        client.platform.MessageBox("Varnholt游戏已经运行！", "警告");
        RestoreLobbyWindow(client);
        EndProgram("another copy is running");
    }
    // Only now, with the lock held, is whatever history lies beside the program no other copy's.
    SetAsideEarlierHistory(client);
    ResetRingIndexes(client);
    state.TurnTimeLimit = 10;
    state.HandOver = False;
    HideWaitingPage(client);
    SizeWindow(client);

    state.AdPageFailed = False;
    state.SendPending = state.ReceivePending = state.LoginPending = state.BlinkOn = false;
    state.ConnectionWatchOn = state.TurnCountdownOn = state.ReadyCountdownOn = false;
    state.WatchTicks = 0;
    state.BubbleTimerOn = False;
    state.ChatSendAllowed = True;
    state.AwaitingLoginReply = False;
    state.MusicOn = state.SystemSoundOn = state.SoundOn = True;
    StartSound(client);

    state.ReconnectAllowed = False;
    state.ShuffleCaptionIndex = 0;
    main.TimerShuffle.SetEnabled(false);
    main.LblShuffle.SetVisible(false);
    main.ImgShuffle.SetVisible(false);
    state.WaitingScreenOn = state.SeatChangeScreenOn = False;
    state.ShuffleCaptions[0] = "正在随机换座中..";
    state.ShuffleCaptions[1] = "正在随机换座中...";
    state.ShuffleCaptions[2] = "正在随机换座中....";
    state.ShuffleCaptions[3] = "正在随机换座中.....";
    state.TableResetDone = False;
    state.ReceiveWatchdogTicks = 0;
    state.ChatBlinkCount = 0;
    state.PlayerCount = 0;
    state.FirstHandDealt = False;
    state.StartNotPressed = True;
    state.GlyphsNormal = True;

    BuildPictureTables(client);
    LayoutTablePanels(client);
    state.HandNumber = 0;
    state.HandResultAwaited = False;
    state.DiscardImage = state.MiddleTileImage = state.BlinkImage = -1;
    state.CustomLobbyMode = False;

    const std::string line = Trim(client.platform.command_line);
    if (line.empty()) {
        client.platform.MessageBox("本游戏需从游戏大厅中启动！", "警告");
        EndProgram("started without a command line");
    }
    ReadCommandLine(client, line);

    main.Sysmsg(0).Clear();
    main.Sysmsg(0).AddItem("正在连接服务器...");
    main.TimerBong.SetEnabled(false);
    state.ProxyHandshakeDone = True;
    BuildLoginMessage(client);
    OpenFirstConnection(client);

    // Still by the lobby title of the command line, custom lobby or not.
    RestoreLobbyWindow(client);
    main.Show();
    if (state.CustomLobbyMode) {
        main.SetCaption(state.WindowCaption);
        state.TurnTimeLimit = 8;
    } else {
        state.LobbyTitle = PlatformLobbyTitle;
    }
    LayoutTableIndicators(client);
    state.SeatHands[0].SeatBit = 0;
    state.Reconnected = False;
    state.LeaveOnStart = False;
    if (state.SpectatorMode) state.HandNumber = 0;
    HookLobbyMessages(client);
    main.TimerLobbyWatch.SetEnabled(true);
}

}  // namespace MainForm

ProgramEnd RunClient(Client& client) {
    // Asked to end by the lobby or the desktop session, the client shuts down as when the
    // player closes its window.
    client.platform.shut_down = [&client] { ShutDownWindows(client); };
    // A run-time error ends the program like the fatal conditions do: the lobby window comes
    // back first, where there is one.
    auto fatal = [&client](std::string reason) {
        try {
            RestoreLobbyWindow(client);
        } catch (const ProgramEnd&) {
            // The lobby is gone as well; the error is the reason that counts.
        }
        return ProgramEnd{std::move(reason), 1};
    };
    try {
        MainForm::Form_Load(client);
        client.loop().Run();
    } catch (const ProgramEnd& end) {
        return end;
    } catch (const RuntimeError& error) {
        return fatal("run-time error " + std::to_string(error.Number()) + ": " + error.what());
    } catch (const std::exception& error) {
        return fatal(error.what());
    }
    return ProgramEnd{"the event loop ran out of work", 1};
}

int ReportProgramEnd(const ProgramEnd& end) {
    if (end.exit_code == 0) return 0;
    ReportLine(end.reason);
    return end.exit_code;
}

}  // namespace hovk
