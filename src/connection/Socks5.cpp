// The SOCKS5 handshake.
#include "connection/Socks5.h"

#include <optional>

#include "chat/IncomingChat.h"
#include "connection/Heartbeat.h"
#include "connection/LobbyMessages.h"
#include "connection/Receiving.h"
#include "core/Rings.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace hovk {

namespace {

const std::string FailedGreeting = "请求代理失败！";
const std::string FailedSignIn = "代理服务器用户验证失败！";
const std::string FailedConnect = "通过代理连接主站失败！";
constexpr size_t MaxCredentialBytes = 255;

const std::string& FailureText(ProxyStep state) {
    if (state == ProxyStep::SignInSent) return FailedSignIn;
    if (state == ProxyStep::ConnectSent) return FailedConnect;
    return FailedGreeting;
}

std::string ProxyAddressText(const GameState& state) { return state.ProxyHost + ":" + std::to_string(state.ProxyPort); }

std::string Seconds(int64_t ms) { return std::to_string(ms / 1000) + " s"; }

// What the handshake waited for when it stopped.
std::string AwaitedAnswer(ProxyStep state) {
    if (state == ProxyStep::SignInSent) return "the answer to the user name and password";
    if (state == ProxyStep::ConnectSent) return "the answer to the CONNECT";
    return "the answer to the greeting";
}

// The cause goes first, on a line of its own that names the proxy (or the server, for the
// few causes that lie with its name); the box's text follows as it always has. No cause for a
// port field that was not a port: that was said when it was read. The state is left where it
// was; nothing is retried, and no login is under way any more.
void FailProxy(Client& client, const std::string& text, const std::string& cause) {
    client.Main().TimerProxy.SetEnabled(false);
    client.state.AwaitingLoginReply = False;
    if (!cause.empty()) ReportLine(cause);
    client.platform.MessageBox(text, "hovk");
    client.Main().Winsock1.Close();
}

void FailAtProxy(Client& client, const std::string& text, const std::string& reason) {
    FailProxy(client, text, ProxyAddressText(client.state) + ": " + reason);
}

bool AwaitingReply(ProxyStep step) {
    return step == ProxyStep::GreetingSent || step == ProxyStep::SignInSent || step == ProxyStep::ConnectSent;
}

// A proxy that goes silent, or sends part of a reply and stops, fails the step it stopped at.
void HandshakeTimedOut(Client& client) {
    GameState& state = client.state;
    client.Main().TimerProxy.SetEnabled(false);
    if (state.ProxyHandshakeDone == False && AwaitingReply(state.ProxyState)) {
        const std::string reason = "the proxy did not send " + AwaitedAnswer(state.ProxyState) + " within " +
                                   Seconds(ProxyConnectTimeoutMs);
        FailAtProxy(client, FailureText(state.ProxyState), reason);
    }
}

size_t ReplyBytes(const GameState& state) { return static_cast<size_t>(state.ProxyWriteIndex - state.ProxyReadIndex); }

uint8_t ReplyByte(const GameState& state, int i) {
    return state.ProxyBuffer[static_cast<size_t>((state.ProxyReadIndex + i) % ProxyBufferSize)];
}

// The length of a successful CONNECT reply, once enough of it is there to tell; 0 while not.
// -1 for an address type the protocol does not have.
int ConnectReplyLength(const GameState& state) {
    if (ReplyBytes(state) < 5) return 0;
    switch (ReplyByte(state, 3)) {
        case 1: return 4 + 4 + 2;
        case 3: return 4 + 1 + ReplyByte(state, 4) + 2;
        case 4: return 4 + 16 + 2;
        default: return -1;
    }
}

void Advance(Client& client, ProxyStep next_state) {
    client.state.ProxyState = next_state;
    SendProxyRequest(client);
}

void TunnelReady(Client& client, int reply_length) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    state.ProxyHandshakeDone = True;
    main.TimerProxy.SetEnabled(false);
    PostLobbyMessage(client, LobbyMsgConnected);
    main.Sysmsg(0).Clear();
    main.Sysmsg(0).AddItem("连接代理服务器成功！");
    main.Winsock1.SendData(state.LoginMessage);
    WatchForLoginAnswer(client);
    main.TimerBong.SetEnabled(true);
    // Whatever came behind the reply already belongs to the game.
    std::vector<uint8_t> game_bytes;
    for (int i = reply_length; i < static_cast<int>(ReplyBytes(state)); ++i) game_bytes.push_back(ReplyByte(state, i));
    if (!game_bytes.empty()) AppendToReceiveRing(client, game_bytes);
}

std::string DottedAddress(const std::array<uint8_t, 4>& address) {
    return std::to_string(address[0]) + "." + std::to_string(address[1]) + "." + std::to_string(address[2]) + "." +
           std::to_string(address[3]);
}

// RFC 1928's reply codes.
std::string ConnectReplyText(uint8_t code) {
    static const char* const texts[] = {"succeeded",
                                        "general SOCKS server failure",
                                        "connection not allowed by ruleset",
                                        "network unreachable",
                                        "host unreachable",
                                        "connection refused",
                                        "TTL expired",
                                        "command not supported",
                                        "address type not supported"};
    const std::string number = "reply " + std::to_string(code);
    return code < std::size(texts) ? std::string(texts[code]) + " (" + number + ")" : number;
}

// Why a reply fails its step, for the line that names the proxy.
std::string GreetingRefusal(uint8_t version, uint8_t method) {
    if (version != 5) return "the answer to the greeting is not SOCKS5 (version " + std::to_string(version) + ")";
    if (method == 0xFF) return "the proxy takes neither no authentication nor a user name and password";
    return "the proxy chose method " + std::to_string(method) + ", which was not offered";
}

std::string SignInRefusal(uint8_t version, uint8_t status) {
    if (version != 1)
        return "the answer to the user name and password is not of version 1 (" + std::to_string(version) + ")";
    return "the proxy refused the user name and password (status " + std::to_string(status) + ")";
}

std::string ConnectRefusal(const GameState& state, uint8_t version, uint8_t code) {
    if (version != 5) return "the answer to the CONNECT is not SOCKS5 (version " + std::to_string(version) + ")";
    const std::string target = DottedAddress(state.ProxyTarget) + ":" + std::to_string(state.ServerPort);
    return "the proxy refused the CONNECT to " + target + ": " + ConnectReplyText(code);
}

// The server's IPv4 address for the CONNECT, which names the server by it: a name is resolved
// before anything goes to the proxy. The cause when there is none to name: no IPv4 address,
// or one in 0.0.0.0/8, which is "this network" and no destination. Nothing is said for a port
// field that was not a port (said when it was read).
std::optional<std::array<uint8_t, 4>> ServerAddress(const GameState& state, std::string& cause) {
    cause.clear();
    if (state.ServerPort == 0) return std::nullopt;
    std::string reason;
    const std::optional<std::array<uint8_t, 4>> address = ResolveIPv4(state.ServerHost, reason);
    if (!address)
        cause = ServerAddressText(state) + ": the server has no IPv4 address for the proxy to connect to: " + reason;
    else if ((*address)[0] == 0)
        cause = ServerAddressText(state) + ": the server's address " + DottedAddress(*address) + " is no destination";
    if (!cause.empty()) return std::nullopt;
    return address;
}

// Waits with the window responsive until the socket has left the connecting state or the
// bound has passed.
void WaitForProxyConnection(Client& client) {
    EventLoop& loop = client.loop();
    Winsock& socket = client.Main().Winsock1;
    const int64_t deadline = loop.NowMs() + ProxyConnectTimeoutMs;
    while (socket.State() == SocketState::Connecting && loop.NowMs() < deadline)
        loop.RunUntil(std::min(loop.NowMs() + 10, deadline));
}

}  // namespace

std::vector<uint8_t> ProxyGreeting() { return {5, 2, 0, 2}; }

std::vector<uint8_t> ProxySignInRequest(const std::string& user, const std::string& password) {
    // RFC 1929 counts bytes; the lobby's texts are GBK like everything else it sends.
    const std::string user_bytes = TruncateGbk(Utf8ToGbk(user), MaxCredentialBytes);
    const std::string password_bytes = TruncateGbk(Utf8ToGbk(password), MaxCredentialBytes);
    std::vector<uint8_t> request{1, static_cast<uint8_t>(user_bytes.size())};
    request.insert(request.end(), user_bytes.begin(), user_bytes.end());
    request.push_back(static_cast<uint8_t>(password_bytes.size()));
    request.insert(request.end(), password_bytes.begin(), password_bytes.end());
    return request;
}

std::vector<uint8_t> ProxyConnectRequest(const std::array<uint8_t, 4>& address, uint16_t port) {
    return {5, 1, 0, 1, address[0], address[1], address[2], address[3], static_cast<uint8_t>(port >> 8),
            static_cast<uint8_t>(port & 0xFF)};
}

void ResetProxyBuffer(Client& client) { client.state.ProxyWriteIndex = client.state.ProxyReadIndex = 0; }

void ConnectThroughProxy(Client& client, bool resume) {
    GameState& state = client.state;
    Winsock& socket = client.Main().Winsock1;
    if (resume)
        ResetRingsKeepingWholeMessages(client);
    else
        ResetRingIndexes(client);
    state.ProxyActive = True;
    state.ProxyHandshakeDone = False;
    // Nothing is awaited until the greeting is out: a failure to reach the proxy is reported
    // once, below, and not as the failure of an earlier handshake's step.
    state.ProxyState = ProxyStep::Idle;
    client.Main().TimerLoginAnswer.SetEnabled(false);
    // A server the CONNECT cannot name is known before the proxy hears from us: the attempt
    // ends as a refused CONNECT does, without a connection to the proxy.
    std::string cause;
    const std::optional<std::array<uint8_t, 4>> target = ServerAddress(state, cause);
    if (!target) {
        state.ProxyState = ProxyStep::ConnectDue;
        FailProxy(client, FailedConnect, cause);
        return;
    }
    state.ProxyTarget = *target;
    // A proxy port field that was not a port was said when it was read.
    if (state.ProxyPort == 0) {
        FailProxy(client, FailedGreeting, "");
        return;
    }
    socket.RemoteHost = state.ProxyHost;
    socket.RemotePort = state.ProxyPort;
    socket.Connect();
    // The wait runs the loop. What runs in it may close this connection (a leave, or the
    // socket's error event, which says the failure itself) or open another and greet the proxy
    // on that one (the lobby's order to connect): then the connection is no longer this
    // handshake's, and nothing more is said or sent for it.
    const uint64_t connection = socket.Generation();
    WaitForProxyConnection(client);
    if (socket.Generation() != connection) return;
    if (socket.State() != SocketState::Connected) {
        if (socket.State() == SocketState::Error)
            FailAtProxy(client, FailedGreeting, "the proxy cannot be reached: " + socket.ErrorDescription());
        else
            FailAtProxy(client, FailedGreeting,
                        "the proxy did not accept the connection within " + Seconds(ProxyConnectTimeoutMs));
        return;
    }
    state.AwaitingLoginReply = True;
    state.ProxyState = ProxyStep::Idle;
    ResetProxyBuffer(client);
    // The handshake gets as long as the connect did.
    MainWindow& main = client.Main();
    main.TimerProxy.OnTimer = [&client] { HandshakeTimedOut(client); };
    main.TimerProxy.SetInterval(static_cast<int>(ProxyConnectTimeoutMs));
    main.TimerProxy.SetEnabled(true);
    if (state.ProxyActive) Advance(client, ProxyStep::GreetingDue);
    state.ConnectionWatchOn = true;
    state.WatchTicks = 0;
}

void SendProxyRequest(Client& client) {
    GameState& state = client.state;
    std::vector<uint8_t> request;
    switch (state.ProxyState) {
        case ProxyStep::GreetingDue:
            request = ProxyGreeting();
            state.ProxyState = ProxyStep::GreetingSent;
            break;
        case ProxyStep::SignInDue:
            request = ProxySignInRequest(state.ProxyUser, state.ProxyPassword);
            state.ProxyState = ProxyStep::SignInSent;
            break;
        case ProxyStep::ConnectDue:
            request = ProxyConnectRequest(state.ProxyTarget, state.ServerPort);
            state.ProxyState = ProxyStep::ConnectSent;
            break;
        default:
            break;
    }
    ResetProxyBuffer(client);
    if (!request.empty()) client.Main().Winsock1.SendData(request);
}

void HandleProxyReply(Client& client) {
    GameState& state = client.state;
    // Replies are judged whole: a reply split over several arrivals waits for its rest.
    if (ReplyBytes(state) < 2) return;
    const uint8_t r0 = ReplyByte(state, 0);
    const uint8_t r1 = ReplyByte(state, 1);
    switch (state.ProxyState) {
        case ProxyStep::GreetingSent:
            if (r0 == 5 && r1 == 2)
                Advance(client, ProxyStep::SignInDue);
            else if (r0 == 5 && r1 == 0)
                Advance(client, ProxyStep::ConnectDue);
            else
                FailAtProxy(client, FailedGreeting, GreetingRefusal(r0, r1));
            break;
        case ProxyStep::SignInSent:
            if (r0 == 1 && r1 == 0)
                Advance(client, ProxyStep::ConnectDue);
            else
                FailAtProxy(client, FailedSignIn, SignInRefusal(r0, r1));
            break;
        case ProxyStep::ConnectSent: {
            if (r0 != 5 || r1 != 0) {
                FailAtProxy(client, FailedConnect, ConnectRefusal(state, r0, r1));
                break;
            }
            const int length = ConnectReplyLength(state);
            if (length < 0)
                FailAtProxy(client, FailedConnect, "the answer to the CONNECT has address type " +
                                                       std::to_string(ReplyByte(state, 3)) + ", which SOCKS5 lacks");
            else if (length > 0 && ReplyBytes(state) >= static_cast<size_t>(length))
                TunnelReady(client, length);
            break;
        }
        default:
            break;
    }
}

void TakeProxyReplyBytes(Client& client, const std::vector<uint8_t>& bytes) {
    GameState& state = client.state;
    for (uint8_t byte : bytes) {
        state.ProxyBuffer[static_cast<size_t>(state.ProxyWriteIndex)] = byte;
        state.ProxyWriteIndex = (state.ProxyWriteIndex + 1) % ProxyBufferSize;
        if (state.ProxyWriteIndex == state.ProxyReadIndex) {
            RestoreLobbyWindow(client);
            EndProgram("the proxy's reply overflowed its buffer");
        }
    }
    HandleProxyReply(client);
}

void ProxyConnectionLost(Client& client, const std::string& error) {
    const ProxyStep awaited = client.state.ProxyState;
    if (client.state.ProxyHandshakeDone) return;
    // Idle while the handshake owns the socket: the proxy could not be reached, or closed
    // before the greeting went out, which fails the greeting's step like a close right after it.
    if (awaited != ProxyStep::Idle && !AwaitingReply(awaited)) return;
    std::string reason;
    if (awaited == ProxyStep::Idle && !error.empty())
        reason = "the proxy cannot be reached: " + error;
    else if (awaited == ProxyStep::Idle)
        reason = "the proxy closed the connection before the greeting";
    else if (!error.empty())
        reason = "the connection to the proxy failed before " + AwaitedAnswer(awaited) + ": " + error;
    else
        reason = "the proxy closed the connection before " + AwaitedAnswer(awaited);
    FailAtProxy(client, FailureText(awaited), reason);
}

}  // namespace hovk
