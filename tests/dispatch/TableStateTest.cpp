// The table-state notices, each taken through the real decode and dispatch: the waiting notice
// with the seat-change screen and the wealth multiplier, the game start, players quitting and
// players short of coins.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "results/ResultWindows.h"
#include "shell/ShellForms.h"
#include "support/ClientTest.h"
#include "support/RecordingPlugin.h"

namespace hovk {
namespace {

using test::LoopbackPeer;
using test::RecordingPlugin;

// Sends table-state notices (cmd=16) to a client and checks state, window, ticker, dialog, plug-in
// and connection afterwards. The field p3 picks the notice: 0 is waiting, 1 players quitting, 2
// the game start, and 3, 200 and 255 are all taken as coin shortage. Waiting and game-start tests
// run without a server, while the leaving tests log in to a loopback peer so that a closed
// connection can be seen. The screen has to be chosen before the client starts, and seats are
// filled in only afterwards, straight into the client's state and labels.
struct Screen {
    const char* name;
    ScreenSize size;
    float scale;
};
const Screen FullScreen{"full", {1280, 1024}, 1.0f};
// The scale comes from the width: 800 / 1280 = 0.78125. The height would give 600 / 1024, about
// 0.586.
const Screen SmallScreen{"small", {800, 600}, 0.78125f};
// GoogleTest finds this overload by argument lookup and prints the name for a parameter instead of
// its raw bytes.
void PrintTo(const Screen& screen, std::ostream* out) { *out << screen.name; }

// Design pixels on the screen's scale, halves to even.
float OnScale(float design, float scale) { return std::nearbyint(design * scale); }

// Writes the rate as four bytes from offset 16, least significant first: 500 is 0x1F4 and gives
// "f4 01 00 00".
std::string Rate(uint32_t rate) {
    char bytes[32];
    std::snprintf(bytes, sizeof bytes, "@16=\"%02x %02x %02x %02x\"", rate & 0xFF, rate >> 8 & 0xFF, rate >> 16 & 0xFF, rate >> 24);
    return bytes;
}

// A client started on a screen of its own, its table laid out as start-up leaves it.
class TableStateTest : public test::ClientTest {
protected:
    void StartOn(const Screen& screen) {
        // The size must be in place before Start, because the scale checked below is already
        // settled when Start returns.
        platform_.screen = screen.size;
        Start(DirectLine(test::RefusingPort()));
        ASSERT_EQ(state().ScaleX, screen.scale);
    }

    // Seated as own seat bit 2: left 1, opposite 8, right 4, each with a name and an account.
    void Seat() {
        const uint8_t bits[] = {2, 1, 8, 4};
        const char* names[] = {"我", "左家", "对家", "右家"};
        const char* accounts[] = {"Lee", "west", "north", "east"};
        for (int position = 0; position < 4; ++position) {
            state().SeatHands[position].SeatBit = bits[position];
            state().SeatHands[position].AccountName = accounts[position];
            state().PlayerProfiles[position].DisplayName = names[position];
            state().PlayerProfiles[position].AccountName = accounts[position];
            state().PlayerProfiles[position].Coins = 1000;
            main().Nid[position].SetCaption(names[position]);
            main().Cash[position].SetCaption("1000金币");
            main().Level[position].SetCaption("新手");
            main().OK[position].SetVisible(true);
        }
        // The quit rows count down from this 3, one for each player named: two leavers give 1.
        state().PlayerCount = 3;
        for (int line = 0; line < 2; ++line) {
            main().Sysmsg(line).Clear();
            // Known texts in both lines let a test tell a line left alone from one that was
            // rewritten or emptied.
            main().Sysmsg(line).AddItem(line == 0 ? "older line" : "newer line");
        }
    }

    // An emptied ticker reads as "", so entry 0 is not asked for when there is none.
    std::string Ticker(int line) { return main().Sysmsg(line).ListCount() ? main().Sysmsg(line).List(0) : ""; }

    RecordingPlugin& RunPlugin(std::vector<std::string>& calls) {
        auto plugin = std::make_unique<RecordingPlugin>();
        RecordingPlugin& recording = *plugin;
        // Calls are recorded in the test's own vector, which can still be read whatever has become
        // of the plug-in. The vector has to stay alive as long as the plug-in may record.
        recording.outlives = &calls;
        // Ownership passes to the state here; the reference taken above stays valid only while the
        // state keeps this object.
        state().PropPluginObject = std::move(plugin);
        state().PropPluginState = PluginState::Running;
        return recording;
    }

    // The notice dialog's text, or nothing when it is not on show.
    std::optional<std::string> Notice() {
        const FrmOtherExitForm* dialog = client_.forms.Find<FrmOtherExitForm>();
        // The dialog may not have been created at all, so the pointer is tested before its
        // visibility. An empty text would come back as "", distinct from no dialog.
        if (!dialog || !dialog->Visible()) return std::nullopt;
        return dialog->Label1.Caption();
    }
};

// ---- Waiting notice ------------------------------------------------------------------------

class WaitingNoticeTest : public TableStateTest, public ::testing::WithParamInterface<Screen> {
protected:
    void SetUp() override { StartOn(GetParam()); }
    // Used for tops as well as lefts, since both axes share the one scale.
    float X(float design) { return OnScale(design, GetParam().scale); }
};

TEST_P(WaitingNoticeTest, OnlyTheFirstNoticeAfterAStartPreparesTheSeatChange) {
    // GameRunning is what makes a waiting notice the first one: the notice prepares the screen
    // while it is True and clears it.
    ASSERT_EQ(state().GameRunning, True) << "start-up counts as a start";
    state().HandInProgress = True;
    // Moved away from its start-up place, so the countdown can only match if it is placed from
    // where the picture is now. On the small screen its top is 300 + 156 = 456.
    main().Imgwealth.Move(12, 300);
    DecodeAndDispatch("cmd=16 p1=1 p3=0");
    EXPECT_EQ(state().GameRunning, False);
    EXPECT_EQ(state().HandInProgress, False);
    EXPECT_EQ(state().SeatShuffleAnnounced, True);
    EXPECT_EQ(state().WaitingScreenOn, True);
    // The countdown under the wealth picture; the bar, its caption and the page under it.
    EXPECT_EQ(main().Time_Img.Left(), 12);
    EXPECT_EQ(main().Time_Img.Top(), 300 + X(200));
    EXPECT_EQ(main().Number.Left(), 12 + X(48));
    EXPECT_EQ(main().Number.Top(), 300 + X(200) + X(5));
    EXPECT_EQ(main().ImgShuffle.Left(), X(136));
    EXPECT_EQ(main().ImgShuffle.Top(), X(520));
    EXPECT_EQ(main().LblShuffle.Left(), X(136));
    EXPECT_EQ(main().LblShuffle.Top(), X(520) + X(6));
    const WebView& page = main().WebBrowser2;
    EXPECT_EQ(page.Left(), X(136));
    // The 35 below the bar and the page's size are not scaled: on the small screen the top is 406
    // + 35 = 441.
    EXPECT_EQ(page.Top(), X(520) + 35);
    EXPECT_EQ(page.Width(), 185);
    EXPECT_EQ(page.Height(), 70);
    EXPECT_FALSE(main().ImgShuffle.Visible()) << "shown only when the player gets ready";
    EXPECT_FALSE(page.Visible());

    // The next notice of the same pause prepares nothing, not even with "show it now".
    state().HandInProgress = True;
    // These values, like the picture's place at 1, 2, are the opposite of what a preparation would
    // leave, so one that ran by mistake would show.
    state().SeatShuffleAnnounced = False;
    main().ImgShuffle.Move(1, 2);
    DecodeAndDispatch("cmd=16 p1=1 p2=1 p3=0");
    EXPECT_EQ(state().HandInProgress, True);
    EXPECT_EQ(state().SeatShuffleAnnounced, False);
    EXPECT_EQ(main().ImgShuffle.Left(), 1);
    EXPECT_FALSE(main().ImgShuffle.Visible());
    EXPECT_FALSE(main().WebBrowser2.Visible());
}

TEST_P(WaitingNoticeTest, ShowNowShowsTheScreenWithoutAnnouncingASeatChange) {
    // Without p1 the notice must leave the announcement as it finds it, which takes both starting
    // values to prove.
    for (const Flag announced : {False, True}) {
        SCOPED_TRACE(announced ? "announced before" : "not announced before");
        // The dispatch clears this flag, so the second pass has to set it again or its notice
        // would prepare nothing.
        state().GameRunning = True;
        state().SeatShuffleAnnounced = announced;
        state().WaitingAdUrl = "http://table.example/ad.gamead";
        state().SeatHands[0].SeatBit = 2;
        DecodeAndDispatch("cmd=16 p2=1 p3=0");
        EXPECT_EQ(state().SeatShuffleAnnounced, announced);
        EXPECT_TRUE(main().ImgShuffle.Visible());
        EXPECT_TRUE(main().LblShuffle.Visible());
        EXPECT_EQ(main().LblShuffle.Caption(), "正在随机换座中..");
        EXPECT_TRUE(main().TimerShuffle.Enabled());
        EXPECT_EQ(main().TimerShuffle.Interval(), 300);
        EXPECT_EQ(state().SeatChangeScreenOn, True);
        EXPECT_EQ(state().ShuffleCaptionIndex, 0);
        EXPECT_EQ(state().WaitingScreenOn, True) << "the ready step still finds it armed";
        EXPECT_TRUE(main().WebBrowser2.Visible());
        EXPECT_EQ(main().WebBrowser2.LocationURL(), "http://table.example/ad.gamead");
        EXPECT_EQ(state().SeatHands[0].SeatBit, 2) << "only the ready step gives the seats up";
    }
}

TEST_P(WaitingNoticeTest, WatchingClearsTheStartButPlacesNothing) {
    state().SpectatorMode = True;
    state().HandInProgress = True;
    // Not 0, because a table without a multiplier would not read the 30 sent below.
    state().WealthRate = 20;
    main().ImgShuffle.Move(1, 2);
    DecodeAndDispatch("cmd=16 p1=1 p2=1 p3=0 " + Rate(30));
    EXPECT_EQ(state().GameRunning, False);
    EXPECT_EQ(state().HandInProgress, False);
    EXPECT_EQ(state().SeatShuffleAnnounced, False);
    EXPECT_EQ(state().WaitingScreenOn, False);
    EXPECT_EQ(main().ImgShuffle.Left(), 1);
    EXPECT_FALSE(main().ImgShuffle.Visible());
    EXPECT_EQ(main().lbwealth.Caption(), "30") << "the multiplier is the watcher's too";
}

// Only the first row is a first notice after a start; the later ones still update the multiplier,
// so it does not depend on that. Values above 2147483647 are held at that number, which keeps
// 0xFFFFFFFF from turning into -1.
TEST_P(WaitingNoticeTest, WealthMultiplierFollowsTheNoticeOnlyWhileTheTableHasOne) {
    const bool small = GetParam().scale != 1.0f;
    struct Case {
        const char* name;
        int32_t before;
        uint32_t sent;
        bool shown;
        int32_t after;
        const char* caption;
    };
    const Case cases[] = {
        {"none before: the notice's value is not read", 0, 500, false, 0, nullptr},
        {"below 100", 7, 99, true, 99, "99"},
        {"100", 7, 100, true, 100, "100"},
        {"0 is shown as it is", 7, 0, true, 0, "0"},
        {"past the signed range: the largest", 7, 0x80000000u, true, 2147483647, "2147483647"},
        {"all bits: the largest, not -1", 7, 0xFFFFFFFFu, true, 2147483647, "2147483647"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state().WealthRate = c.before;
        main().lbwealth.SetCaption("old");
        // Both controls start as the opposite of what is expected, so the handler has to switch
        // them itself.
        main().lbwealth.SetVisible(!c.shown);
        main().Imgwealth.SetVisible(!c.shown);
        DecodeAndDispatch("cmd=16 p3=0 " + Rate(c.sent));
        EXPECT_EQ(state().WealthRate, c.after);
        EXPECT_EQ(main().lbwealth.Visible(), c.shown);
        EXPECT_EQ(main().Imgwealth.Visible(), c.shown);
        if (!c.shown) {
            EXPECT_EQ(main().lbwealth.Caption(), "old");
            continue;
        }
        EXPECT_EQ(main().lbwealth.Caption(), c.caption);
        // Three digits need the smaller font: 99 is shown at 18, 100 at 13.
        const bool big = c.after >= 100;
        EXPECT_EQ(main().lbwealth.Font().size, big ? 13 : 18);
        if (small) {
            // 72 and 74 scale to 56 and 58 here. The 5 added to the picture's top is not scaled.
            EXPECT_EQ(main().lbwealth.Left(), X(big ? 72 : 74));
            EXPECT_EQ(main().lbwealth.Top(), main().Imgwealth.Top() + 5);
        } else {
            // The full screen uses fixed places, not ones reckoned from the picture.
            EXPECT_EQ(main().lbwealth.Left(), big ? 58 : 62);
            EXPECT_EQ(main().lbwealth.Top(), big ? 284 : 282);
        }
    }
}

// Runs each test above once per screen, with "full" or "small" ending its name. GoogleTest accepts
// only letters, digits and underscores there, and no name twice.
INSTANTIATE_TEST_SUITE_P(Screens, WaitingNoticeTest, ::testing::Values(FullScreen, SmallScreen),
                         [](const ::testing::TestParamInfo<Screen>& info) { return std::string(info.param.name); });

// ---- Game start --------------------------------------------------------------------------------

class GameStartTest : public TableStateTest {
protected:
    void SetUp() override {
        StartOn(FullScreen);
        Seat();
    }
};

// The dealer is sent as a seat bit, and only the low four bits count: 0xF4 & 0x0F = 4, the right
// seat at position 3. Bit 1 and no seat at all both caption "南", so only the dealer flags tell
// these two apart.
TEST_F(GameStartTest, MarksTheDealerAndNamesItsWind) {
    struct Case {
        const char* name;
        int seat_byte;
        const char* wind;
        int dealer_position;  // -1 none
    };
    const Case cases[] = {
        {"own seat", 2, "西", 0},
        {"bit 1", 1, "南", 1},
        {"bit 8", 8, "东", 2},
        {"high bits are not the seat's", 0xF4, "北", 3},
        {"no seat", 0, "南", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the row before's mark, so a dealer found below was set by this row's message.
        for (SeatHand& seat : state().SeatHands) seat.IsDealer = False;
        DecodeAndDispatch("cmd=16 p3=2 seat=" + std::to_string(c.seat_byte));
        EXPECT_EQ(main().Zhuang.Caption(), c.wind);
        for (int position = 0; position < 4; ++position)
            EXPECT_EQ(state().SeatHands[position].IsDealer, position == c.dealer_position ? True : False) << position;
    }
}

TEST_F(GameStartTest, BringsTheTableForwardUnlessTheHideKeyHidIt) {
    struct Case {
        const char* name;
        WindowState before;
        Flag hidden;
        bool brought;
    };
    const Case cases[] = {
        {"normal", WindowState::Normal, False, false},
        {"minimised by the hide key", WindowState::Minimized, True, false},
        {"minimised", WindowState::Minimized, False, true},
        {"maximised", WindowState::Maximized, False, true},
    };
    size_t minimised = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        main().SetWindowState(c.before);
        state().HiddenByHideKey = c.hidden;
        // Without a lobby window to minimise, reaching for it would end the program.
        state().LobbyTitle = c.brought ? "Brellwick山庄" : "no such lobby";
        // Read after the window state is set, so that activations caused by the set-up stay out of
        // the difference.
        const uint64_t activations = main().Activations();
        DecodeAndDispatch("cmd=16 p3=2 seat=1");
        EXPECT_FALSE(ended_);
        EXPECT_EQ(main().WindowState(), c.brought ? WindowState::Normal : c.before);
        // The restore raises the window, and the game start gives it the focus.
        EXPECT_EQ(main().Activations(), activations + (c.brought ? 2 : 0));
        if (c.brought) {
            ++minimised;
            // The record is not cleared between rows, so the second restored row waits for two
            // commands, not one.
            EXPECT_TRUE(Deliver([&] { return lobby_.system_commands.size() >= minimised; }));
            EXPECT_EQ(lobby_.system_commands.back(), ScMinimize);
        }
    }
}

TEST_F(GameStartTest, KeepsTheTicketAndHidesTheSeatChangeScreenButNotItsTimer) {
    struct Case {
        const char* name;
        const char* ticket;
        int32_t kept;
    };
    // The order of the rows matters: the last two expect 0x7FFFFFFF because the row before them
    // stored it. The first uses four different bytes, so a swapped byte order would show.
    const Case cases[] = {
        {"byte 268 least significant", "0x7f010203", 0x7F010203},
        {"0", "0", 0},
        {"the largest", "0x7fffffff", 0x7FFFFFFF},
        {"a top byte of 128 leaves it", "0x80000001", 0x7FFFFFFF},
        {"a top byte of 255 leaves it", "0xffffffff", 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed for the next notice to bring the screen up. That notice clears the flag, and the
        // game start is then expected to set it again.
        state().GameRunning = True;
        DecodeAndDispatch("cmd=16 p3=0 p2=1");
        ASSERT_TRUE(main().ImgShuffle.Visible());
        DecodeAndDispatch(std::string("cmd=16 p3=2 seat=1 ticket=") + c.ticket);
        EXPECT_EQ(state().RejoinTicket, c.kept);
        EXPECT_EQ(state().GameRunning, True);
        EXPECT_FALSE(main().ImgShuffle.Visible());
        EXPECT_FALSE(main().LblShuffle.Visible());
        EXPECT_FALSE(main().WebBrowser2.Visible());
        EXPECT_TRUE(main().TimerShuffle.Enabled());
        // Only the controls are hidden: both screen flags stay on, unlike after a coin shortage of
        // other seats, which clears them.
        EXPECT_EQ(state().WaitingScreenOn, True);
        EXPECT_EQ(state().SeatChangeScreenOn, True);
    }
}

// ---- Players quit and coin shortage ----------------------------------------------------------------

class LeavingNoticeTest : public TableStateTest {
protected:
    // Logged in to `server` and seated.
    void SitDown(LoopbackPeer& server, const Screen& screen = FullScreen) {
        // Set ahead of LogIn, which leaves the client running with its scale settled.
        platform_.screen = screen.size;
        LogIn(server);
        ASSERT_EQ(state().ScaleX, screen.scale);
        Seat();
    }
};

// One notice against a connected, seated client with a running plug-in: whether the program
// ends, the ticker, the notice dialog, the players left, the connection and the plug-in.
struct NoticeCase {
    const char* name;
    std::string fields;
    bool ended;
    const char* ticker0;  // the quit line's start: its time of day follows
    const char* ticker1;
    // No value means the dialog must not be on show.
    std::optional<std::string> notice;
    int16_t player_count;
    bool connected;
    std::vector<std::string> plugin_calls;
    // Put in place of the own seat bit after seating; 0 stands for a seat that has given its bit
    // up.
    uint8_t own_bit = 2;
};

void PrintTo(const NoticeCase& c, std::ostream* out) { *out << c.name; }

const std::vector<std::string> NoCalls;
const std::vector<std::string> Stopped = {"InitExit(0)"};

// A cleared bit among the low four of `seat` names a player; set bits are not named. 10 is binary
// 1010, so bits 1 and 4 are missing and left and right are named, lowest bit first; 15 names
// nobody. When quitting, the own bit 2 ends the program only if it is the highest one missing: 12
// (1100) ends it, while 5 (0101) also lacks bit 8 and just names both. Coin shortage differs: the
// own seat is always put last, the program stays up, and the player count drops to 0, or stays at
// 3 when only others are short.
const NoticeCase NoticeCases[] = {
    {"QuitNobody", "cmd=16 p3=1 seat=15", false, "older line", "newer line", std::nullopt, 3, true, NoCalls},
    {"QuitOwnSeatAloneEnds", "cmd=16 p3=1 seat=13", true, "", "", std::nullopt, 3, false, Stopped},
    {"QuitOwnSeatHighestEnds", "cmd=16 p3=1 seat=12", true, "", "", std::nullopt, 3, false, Stopped},
    {"QuitBit8Alone", "cmd=16 p3=1 seat=7", false, "对家,退出了游戏！ ", "对家,请退出重新开始游戏.",
     "玩家对家,退出了游戏！游戏结束！", 2, false, NoCalls},
    {"QuitTwoOthersInBitOrder", "cmd=16 p3=1 seat=10", false, "左家,右家,退出了游戏！ ", "左家,右家,请退出重新开始游戏.",
     "玩家左家,右家,退出了游戏！游戏结束！", 1, false, NoCalls},
    {"QuitOwnSeatUnderAHigherOne", "cmd=16 p3=1 seat=5", false, "我,对家,退出了游戏！ ", "我,对家,请退出重新开始游戏.",
     "玩家我,对家,退出了游戏！游戏结束！", 1, false, NoCalls},
    // The ready step of a seat change has taken the seat bits away: bit 1 is not the own seat.
    {"QuitBit1WhileTheOwnSeatHasNoBit", "cmd=16 p3=1 seat=14", false, "我,退出了游戏！ ", "我,请退出重新开始游戏.",
     "玩家我,退出了游戏！游戏结束！", 2, false, NoCalls, 0},
    {"QuitHighBitsAreNoSeats", "cmd=16 p3=1 seat=0xF7", false, "对家,退出了游戏！ ", "对家,请退出重新开始游戏.",
     "玩家对家,退出了游戏！游戏结束！", 2, false, NoCalls},
    {"ShortNobody", "cmd=16 p3=3 seat=15", false, "玩家金币不够，退出游戏！", "newer line", std::nullopt, 3, true, NoCalls},
    {"ShortAnotherSeat", "cmd=16 p3=255 seat=11", false, "玩家右家金币不够，退出游戏！", "newer line", std::nullopt, 3,
     true, NoCalls},
    {"ShortTwoOtherSeats", "cmd=16 p3=200 seat=6", false, "玩家左家，对家金币不够，退出游戏！", "newer line",
     std::nullopt, 3, true, NoCalls},
    // The own seat's line is written, then emptied with the other seats' panels.
    {"ShortOwnSeatAlone", "cmd=16 p3=3 seat=13", false, "", "newer line", "您的金币不够，退出游戏！游戏结束！", 0, false,
     Stopped},
    {"ShortOwnSeatAndTwoOthers", "cmd=16 p3=3 seat=4", false, "", "newer line",
     "玩家左家，对家以及您的金币不够，退出游戏！游戏结束！", 0, false, Stopped},
};

class NoticeOutcomeTest : public LeavingNoticeTest, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(NoticeOutcomeTest, NamesItsPlayersAndLeavesOrStays) {
    const NoticeCase& c = GetParam();
    LoopbackPeer server;
    SitDown(server);
    // Has to follow SitDown, whose seating gives the own seat bit 2.
    state().SeatHands[0].SeatBit = c.own_bit;
    std::vector<std::string> calls;
    RunPlugin(calls);
    DecodeAndDispatch(c.fields);
    EXPECT_EQ(ended_.has_value(), c.ended);
    EXPECT_EQ(calls, c.plugin_calls);
    if (c.connected) {
        EXPECT_TRUE(server.Quiet());
        EXPECT_EQ(main().Winsock1.State(), SocketState::Connected);
    } else {
        EXPECT_TRUE(server.ClosedByClient()) << "closed without a leave message";
    }
    if (c.ended) {
        // Not the player's close: the program says why and exits with a status other than 0.
        ASSERT_TRUE(program_end_);
        ::testing::internal::CaptureStderr();
        EXPECT_NE(ReportProgramEnd(*program_end_), 0);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "hovk: the server says this player quit the table\n");
        // The ticker and count columns of a row that ends are fillers and are not compared.
        return;
    }
    EXPECT_EQ(Ticker(0).substr(0, std::string(c.ticker0).size()), c.ticker0);
    EXPECT_EQ(Ticker(1), c.ticker1);
    EXPECT_EQ(Notice(), c.notice);
    EXPECT_EQ(state().PlayerCount, c.player_count);
    // The dialog and this flag go together: a notice that closes the table also arranges for
    // leaving at the next start.
    EXPECT_EQ(state().LeaveOnStart, c.notice ? True : False);
}

INSTANTIATE_TEST_SUITE_P(Notices, NoticeOutcomeTest, ::testing::ValuesIn(NoticeCases),
                         [](const ::testing::TestParamInfo<NoticeCase>& info) { return std::string(info.param.name); });

TEST_F(LeavingNoticeTest, QuitLineCarriesTheTimeWithoutLeadingZeros) {
    LoopbackPeer server;
    SitDown(server);
    // To 09:05:07 of the next day.
    const double now = platform_.clock().SecondsSinceMidnight();
    // Adds what is left of today to 9:05:07.25, which is 32707.25 seconds, and turns it into
    // milliseconds. From 10:00:00 that is 50400 + 32707.25 seconds, or 83107250. The extra quarter
    // second keeps rounding from landing on second 6.
    platform_.virtual_clock()->Advance(static_cast<int64_t>(std::llround((86400 - now + 9 * 3600 + 5 * 60 + 7.25) * 1000)));
    DecodeAndDispatch("cmd=16 p3=1 seat=14");
    EXPECT_EQ(Ticker(0), "左家,退出了游戏！ 9:5:7");
}

TEST_F(LeavingNoticeTest, QuitEmptiesTheOtherPanelsShowsTheHandListAndCentresTheNotice) {
    LoopbackPeer server;
    SitDown(server);
    state().TableResetDone = True;
    state().ReadyCountdownOn = true;
    state().HandInProgress = True;
    // Left, top, width and height. An origin other than 0 shows that the dialog is centred on the
    // table window and not on the screen.
    main().Move(3000, 1500, 15360, 11520);
    DecodeAndDispatch("cmd=16 p3=1 seat=14");
    // Only the left player quit (14 lacks bit 1), yet the panels of all three other seats are
    // emptied.
    for (int position = 1; position <= 3; ++position) {
        SCOPED_TRACE(position);
        EXPECT_FALSE(main().OK[position].Visible());
        EXPECT_EQ(main().Nid[position].Caption(), "");
        EXPECT_EQ(main().Cash[position].Caption(), "");
        EXPECT_EQ(main().Level[position].Caption(), "");
        EXPECT_EQ(state().SeatHands[position].AccountName, "");
        EXPECT_EQ(state().PlayerProfiles[position].DisplayName, "");
        EXPECT_EQ(state().PlayerProfiles[position].Coins, 0);
        EXPECT_NE(state().PlayerProfiles[position].AccountName, "") << "the account stays in the profile";
    }
    EXPECT_EQ(main().Nid[0].Caption(), "我");
    EXPECT_EQ(state().PlayerProfiles[0].DisplayName, "我");
    EXPECT_TRUE(Hero(client_).Visible());
    const FrmOtherExitForm& dialog = frmOtherExit(client_);
    EXPECT_TRUE(dialog.AlwaysOnTop());
    EXPECT_EQ(dialog.Top(), 1500 + (11520 - dialog.Height()) / 2);
    EXPECT_EQ(dialog.Left(), 3000 + (15360 - dialog.Width()) / 2);
    // These were switched on before the notice, so finding them off shows that the notice ended
    // the hand and the ready countdown.
    EXPECT_EQ(state().TableResetDone, False);
    EXPECT_FALSE(state().ReadyCountdownOn);
    EXPECT_EQ(state().HandInProgress, False);
    EXPECT_EQ(state().ReconnectAllowed, False);
    EXPECT_FALSE(main().TimerKeepAlive.Enabled());
}

TEST_F(LeavingNoticeTest, OwnShortageDuringTheBoxPhaseStopsThePluginOnlyWhenTheResultEnds) {
    std::vector<std::string> calls;
    LoopbackPeer server;
    SitDown(server);
    RunPlugin(calls);
    // In this phase the plug-in must outlive the notice: its other users are cleared, but InitExit
    // is held back and only marked as pending. The connection does not wait and is closed at once.
    state().ResultStage = ResultPhase::InBoxPhase;
    state().LoginPending = true;
    state().ConnectionWatchOn = true;
    main().TimerKeepAlive.SetEnabled(true);
    DecodeAndDispatch("cmd=16 p3=3 seat=13");
    EXPECT_EQ(calls, (std::vector<std::string>{"ClearUser(1)", "ClearUser(2)", "ClearUser(3)"}));
    EXPECT_EQ(state().PluginExitPending, True);
    EXPECT_EQ(state().PropPluginState, PluginState::Running);
    EXPECT_FALSE(state().LoginPending);
    EXPECT_FALSE(state().ConnectionWatchOn);
    EXPECT_EQ(state().ReconnectAllowed, False);
    EXPECT_FALSE(main().TimerKeepAlive.Enabled());
    EXPECT_TRUE(server.ClosedByClient());
}

struct WealthCase {
    const char* name;
    const Screen* screen;
    int32_t wealth_rate;
    int32_t own_rate;
    bool shown;
    const char* caption;
    // Compared only in rows where the multiplier is shown.
    float font_size;
};

void PrintTo(const WealthCase& c, std::ostream* out) { *out << c.name; }

// The smaller font starts at 100, as in the waiting notice, but the sizes differ: 12 and 16 on the
// full screen, 11 and 15 on the small one. A table rate of 50 only says that the table has a
// multiplier; it is not the number shown.
const WealthCase WealthCases[] = {
    {"Full100OrMore", &FullScreen, 50, 120, true, "120", 12},
    {"FullBelow100", &FullScreen, 50, 99, true, "99", 16},
    {"FullNonePositive", &FullScreen, 50, 0, true, "0", 16},
    {"Small100OrMore", &SmallScreen, 50, 100, true, "100", 11},
    {"SmallBelow100", &SmallScreen, 50, 30, true, "30", 15},
    {"NoMultiplierAtTheTable", &FullScreen, 0, 30, false, nullptr, 0},
};

class ShortageWealthTest : public LeavingNoticeTest, public ::testing::WithParamInterface<WealthCase> {};

TEST_P(ShortageWealthTest, OwnShortageShowsTheLowestRateLeft) {
    const WealthCase& c = GetParam();
    LoopbackPeer server;
    SitDown(server, *c.screen);
    state().WealthRate = c.wealth_rate;
    // The other seats must be emptied before the lowest rate is sought, or 20 would win over an
    // own rate of 120. Zeros are passed over, so 120 is shown, and 0 appears only when no rate is
    // positive.
    state().SeatWealthRates = {c.own_rate, 20, 40, 60};
    main().lbwealth.SetVisible(!c.shown);
    main().Imgwealth.SetVisible(!c.shown);
    DecodeAndDispatch("cmd=16 p3=3 seat=13");
    // Without a multiplier at the table the other seats keep their 20, 40 and 60.
    EXPECT_EQ(state().SeatWealthRates, (std::array<int32_t, 4>{c.own_rate, c.shown ? 0 : 20, c.shown ? 0 : 40, c.shown ? 0 : 60}));
    EXPECT_EQ(main().lbwealth.Visible(), c.shown);
    EXPECT_EQ(main().Imgwealth.Visible(), c.shown);
    if (!c.shown) return;
    EXPECT_EQ(main().lbwealth.Caption(), c.caption);
    EXPECT_EQ(main().lbwealth.Font().size, c.font_size);
}

INSTANTIATE_TEST_SUITE_P(Rates, ShortageWealthTest, ::testing::ValuesIn(WealthCases),
                         [](const ::testing::TestParamInfo<WealthCase>& info) { return std::string(info.param.name); });

TEST_F(LeavingNoticeTest, OtherSeatsShortOnlyHideTheSeatChangeScreen) {
    LoopbackPeer server;
    SitDown(server);
    state().GameRunning = True;
    DecodeAndDispatch("cmd=16 p3=0 p2=1");
    // Stops here if the screen never came up, since the checks that it is hidden would then prove
    // nothing.
    ASSERT_TRUE(main().ImgShuffle.Visible());
    // Set only now, because the waiting notice just sent clears it.
    state().HandInProgress = True;
    state().ReadyCountdownOn = true;
    state().TableResetDone = True;
    state().ReconnectAllowed = True;
    DecodeAndDispatch("cmd=16 p3=3 seat=14");
    EXPECT_FALSE(main().ImgShuffle.Visible());
    EXPECT_FALSE(main().LblShuffle.Visible());
    EXPECT_FALSE(main().WebBrowser2.Visible());
    EXPECT_EQ(state().WaitingScreenOn, False);
    EXPECT_EQ(state().SeatChangeScreenOn, False);
    EXPECT_EQ(state().HandInProgress, False);
    EXPECT_FALSE(state().ReadyCountdownOn);
    EXPECT_EQ(state().TableResetDone, False);
    // The own player's shortage would turn this off; another's leaves the session as it was.
    EXPECT_EQ(state().ReconnectAllowed, True);
    EXPECT_EQ(state().LeaveOnStart, False);
    EXPECT_EQ(main().Nid[1].Caption(), "左家") << "the short player still sits there";
    EXPECT_EQ(main().Winsock1.State(), SocketState::Connected);
}

class WatchingNoticeTest : public LeavingNoticeTest, public ::testing::WithParamInterface<const char*> {};

// A watcher gets one message box and the program ends, even though 14 names only the left player.
// Both kinds of notice must lead to the same text.
TEST_P(WatchingNoticeTest, WatchingEndsAfterTheNotice) {
    LoopbackPeer server;
    SitDown(server);
    state().SpectatorMode = True;
    DecodeAndDispatch(GetParam());
    EXPECT_TRUE(ended_);
    ASSERT_EQ(platform_.message_boxes.size(), 1u);
    EXPECT_EQ(platform_.message_boxes[0].text, "有用户退出，旁观结束！");
    EXPECT_EQ(platform_.message_boxes[0].title, "hovk");
}

INSTANTIATE_TEST_SUITE_P(Notices, WatchingNoticeTest, ::testing::Values("cmd=16 p3=1 seat=14", "cmd=16 p3=3 seat=14"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Named by index, because the message text holds spaces and equals
                             // signs, which GoogleTest does not allow in a test name.
                             return std::string(info.index == 0 ? "PlayersQuit" : "CoinShortage");
                         });

}  // namespace
}  // namespace hovk
