// The staged client at the practice table on an X display of its own, at the table's fastest
// pace, seen through screenshots and played with the mouse as a person would: a discard made
// as the connection goes, an account that is not ASCII at a table that changes, and the coins
// on the seat panels hand after hand.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "PracticeRig.h"
#include "XTableTest.h"
#include "core/MainWindow.h"
#include "core/SharedRoutines.h"
#include "media/PictureResources.h"
#include "platform/Clock.h"
#include "platform/QtView.h"
#include "platform/Text.h"
#include "support/OffscreenQt.h"

namespace hovk {
namespace {

using namespace std::chrono_literals;
using testing::ReadBytes;
using testing::WaitFor;

// The own seat's hand row, in design pixels, and where a click takes the first concealed tile
// of a hand without melds.
constexpr int HandX = 19, HandY = 564, TileWidth = 48, TileHeight = 78;
constexpr int ConcealedStart = 4;
constexpr double FirstTileX = HandX + TileWidth * ConcealedStart + TileWidth / 2.0, FirstTileY = HandY + TileHeight / 2.0;
// The pass button, shown with the claim buttons at every offer, in its plain picture.
constexpr int PassLeft = 358 + 4 * 50, PassTop = 461;
constexpr int16_t PlainPassPicture = 156;

// The practice log's lines, and where in them something happens.
std::vector<std::string> Lines(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}
bool Holds(const std::string& line, const std::vector<std::string>& words) {
    for (const std::string& word : words)
        if (line.find(word) == std::string::npos) return false;
    return true;
}
// The first line from `from` on that holds every word; nothing when none does.
std::optional<size_t> Find(const std::vector<std::string>& lines, size_t from, const std::vector<std::string>& words) {
    for (size_t i = from; i < lines.size(); ++i)
        if (Holds(lines[i], words)) return i;
    return std::nullopt;
}
int CountFrom(const std::vector<std::string>& lines, size_t from, size_t to, const std::vector<std::string>& words) {
    int n = 0;
    for (size_t i = from; i < to && i < lines.size(); ++i) n += Holds(lines[i], words);
    return n;
}

const std::vector<std::string> OwnDiscardOffer{"S CmdTurn(6) seat=1 ", " discard=1 "};
const std::vector<std::string> OwnDiscard{"C CmdDiscard(2) seat=1 "};

// The program's view draws the captions the screen is compared with.
[[maybe_unused]] auto* const qt_environment = ::testing::AddGlobalTestEnvironment(new testing::OffscreenQtEnvironment);

// The seat panels' coin labels, in design pixels: the own seat's at the bottom, then those of
// the seats after it in the order of play, at the top on the right, in the middle and on the
// left.
constexpr int CoinsWidth = 161, CoinsHeight = 17;
constexpr std::array<std::array<int, 2>, 4> CoinsAt = {{{181, 724}, {852, 40}, {509, 40}, {165, 40}}};
// The part of a coin label read: the own label's right end lies under the chat's text box.
constexpr int CaptionWidth = 120;

// A value of a log line's word "key=VALUE"; nothing when the line has none.
std::optional<int64_t> WordValue(const std::string& line, const std::string& key) {
    const size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) return std::nullopt;
    return std::atoll(line.c_str() + at + key.size() + 2);
}

// Each seat's coins by the table's log up to line `to`, the own seat first and the others in
// the order of play: the coins of its latest profile and the score details since. The table
// seats the player on seat bit 1, and the player's own profile names seat 15.
std::array<int64_t, 4> CoinsByTheLog(const std::vector<std::string>& lines, size_t to) {
    std::array<int64_t, 4> coins{};
    for (size_t i = 0; i <= to && i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const bool profile = line.find(" S CmdPlayerInfo(20) ") != std::string::npos;
        if (!profile && line.find(" S CmdScoreDetail(17) ") == std::string::npos) continue;
        const int64_t bit = *WordValue(line, "seat"), amount = WordValue(line, "coins").value_or(0);
        const int seat = bit == 15 || bit == 1 ? 0 : bit == 2 ? 1 : bit == 4 ? 2 : 3;
        coins[seat] = profile ? amount : coins[seat] + amount;
    }
    return coins;
}

// The coin label's first CaptionWidth pixels as the client draws `caption` on the bare table at
// a panel's place: the label as the main window makes it, drawn by the program's own view.
// Empty when it cannot be drawn.
PictureData CoinCaptionOnTable(int x, int y, const std::string& caption) {
    VirtualClock clock;
    EventLoop loop(clock);
    const MainWindow main(loop);
    const Label& cash = main.Cash[0];
    Form form("Coins");
    form.Move(0, 0, CaptionWidth * TwipsPerPixel, CoinsHeight * TwipsPerPixel);
    form.SetPicture(std::make_shared<PictureData>(testing::BareTable(x, y, CaptionWidth, CoinsHeight)));
    Label label(&form, "Cash");
    label.Move(0, 0, CoinsWidth * TwipsPerPixel, CoinsHeight * TwipsPerPixel);
    label.SetFont(cash.Font());
    label.SetForeColor(cash.ForeColor());
    label.SetBackStyle(cash.BackStyle());
    label.SetAlignment(cash.GetAlignment());
    label.SetCaption(caption);
    const Picture drawn = RenderFormToPicture(form);
    return drawn ? *drawn : PictureData{};
}

class PracticePlayEndToEndTest : public testing::XTableTest {
protected:
    std::string Log() const { return testing::PracticeLog(*this); }
    // Waits until the log holds a line with every word after line `from`; its index.
    std::optional<size_t> WaitForLine(size_t from, const std::vector<std::string>& words, std::chrono::milliseconds limit) {
        std::optional<size_t> at;
        WaitFor([&] { return (at = Find(Lines(Log()), from, words)).has_value(); }, limit, 200ms);
        return at;
    }

    // The own tiles standing in the hand row: the columns that differ from the bare table,
    // counted in tile widths (the drawn tile stands half a tile apart).
    int OwnTilesShown() const {
        const int x = HandX + TileWidth * ConcealedStart, y = HandY + 10, width = TileWidth * 15 + TileWidth / 2,
                  height = TileHeight - 20;
        const PictureData bare = testing::BareTable(x, y, width, height);
        const auto shot = table_.Grab(x, y, width, height);
        if (!shot || bare.pixels.empty()) return -1;
        int columns = 0;
        for (int column = 0; column < width; ++column) {
            int differing = 0;
            for (int row = 0; row < height; ++row) {
                const uint32_t want = bare.At(column, row);
                const uint8_t* got = &shot->rgb[(static_cast<size_t>(row) * width + column) * 3];
                const int channels[3] = {static_cast<int>(want >> 16 & 0xFF), static_cast<int>(want >> 8 & 0xFF),
                                         static_cast<int>(want & 0xFF)};
                bool same = true;
                for (int c = 0; c < 3; ++c) same = same && std::abs(got[c] - channels[c]) <= 24;
                differing += !same;
            }
            columns += 2 * differing >= height;
        }
        return (columns + TileWidth / 2) / TileWidth;
    }
};

// The connection is cut after the player's click and before the discard goes out: the client
// sends the pass first and the discard a heartbeat tick later, and the relay cuts between the
// two. The client keeps the discard through the reconnection and sends it after its reconnect
// login; the table takes it once, as the answer to the turn it offers again, and at the
// player's next turn the hand on the screen holds the fourteen tiles it should.
TEST_F(PracticePlayEndToEndTest, ADiscardMadeAsTheConnectionGoesReachesTheTableOnce) {
    ASSERT_TRUE(OwnProgramFolder());
    const int port = testing::StartPractice(*this, {"--seed", "3", "--turn-seconds", "8", "--pace-ms", "0"});
    ASSERT_NE(port, 0);
    testing::Relay relay;
    const int relay_port = relay.Start(port);
    ASSERT_NE(relay_port, 0);
    StartLobby({"--server-port", std::to_string(relay_port)});
    ASSERT_TRUE(table_.FindWindow(60s)) << ReadBytes(folder_.File("client.err"));
    const pid_t client = ClientPid();
    ASSERT_GT(client, 0);
    const Picture plain_pass = ResourcePicture(PlainPassPicture);
    ASSERT_TRUE(plain_pass);

    // A cut the relay makes too late (the discard came with the pass) is tried again at the
    // player's next turn; the hand goes on either way.
    size_t offer = 0;
    for (int attempt = 0;; ++attempt) {
        ASSERT_LT(attempt, 3) << "every cut came too late\n" << Log();
        const auto next = WaitForLine(offer + (attempt > 0), OwnDiscardOffer, 300s);
        ASSERT_TRUE(next) << "no turn of the player's own\n" << Log();
        offer = *next;
        ASSERT_TRUE(table_.WaitForPicture(PassLeft, PassTop, *plain_pass, 60s)) << "the client never showed the offer";
        relay.CutAfterClientMessage(client, [](const testing::Relay::Message& m) { return m[3] == 7 && m[9] == 1; });
        ASSERT_TRUE(table_.Click(FirstTileX, FirstTileY));
        ASSERT_TRUE(WaitFor([&] { return relay.Armed() != testing::Relay::ArmedCut::Waiting; }, 60s, 50ms))
            << "no pass came after the click\n" << Log();
        if (relay.Armed() == testing::Relay::ArmedCut::Made) break;
    }
    EXPECT_EQ(CountFrom(Lines(Log()), offer, SIZE_MAX, OwnDiscard), 0) << "the discard was not out when the cut came";

    const auto resumed = WaitForLine(offer, {"# resumed after message"}, 120s);
    ASSERT_TRUE(resumed) << Log() << ReadBytes(folder_.File("client.err"));
    const auto late = WaitForLine(*resumed, OwnDiscard, 60s);
    ASSERT_TRUE(late) << "the discard never came\n" << Log();
    const auto next_turn = WaitForLine(*late, OwnDiscardOffer, 300s);
    ASSERT_TRUE(next_turn) << "the hand ended before the player's next turn\n" << Log();
    const std::vector<std::string> lines = Lines(Log());
    EXPECT_EQ(CountFrom(lines, offer, *next_turn, OwnDiscard), 1) << "the table has the discard exactly once\n" << Log();
    EXPECT_EQ(Log().find("REFUSED"), std::string::npos) << Log();
    EXPECT_GE(relay.Connections(), 2);

    // Thirteen tiles after the discard and the one drawn for the next turn.
    int shown = 0;
    EXPECT_TRUE(WaitFor([&] { return (shown = OwnTilesShown()) == 14; }, 30s, 200ms)) << shown << " tiles\n" << Log();
}

// The account 张三丰, from the lobby's command line, at a table that changes between hands: after
// the first hand the robot opposite leaves and 东郭先生 sits down, and the seat names and the
// profiles go out again. The client finds its own seat among them and plays on: its ready names
// its seat, and the second hand starts. The coin change named for 东郭先生 after the second hand
// (the table gives every player coins after each hand) reaches the coins on the panel
// opposite: the relay holds it back until the result has settled there.
TEST_F(PracticePlayEndToEndTest, AnAccountThatIsNotAsciiKeepsItsSeatWhenTheTableChanges) {
    ASSERT_TRUE(OwnProgramFolder());
    const int port = testing::StartPractice(*this, {"--seed", "6", "--turn-seconds", "1", "--pace-ms", "0",
                                                    "--change-robot-after", "1", "--coin-change", "1000"});
    ASSERT_NE(port, 0);
    testing::Relay relay;
    const int relay_port = relay.Start(port);
    ASSERT_NE(relay_port, 0);
    const std::string newcomer = Utf8ToGbk("东郭先生");
    relay.HoldFromServerMessage([newcomer](const testing::Relay::Message& m) {
        return m[3] == 92 && std::equal(newcomer.begin(), newcomer.end(), m.begin() + 25,
                                        [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }) &&
               m[25 + newcomer.size()] == 0;
    });
    StartLobby({"--server-port", std::to_string(relay_port), "--user", "张三丰"});
    ASSERT_TRUE(table_.FindWindow(60s)) << ReadBytes(folder_.File("client.err"));

    ASSERT_TRUE(WaitForLine(0, {"C CmdLogin(18)", " user=张三丰 "}, 60s)) << "the account as the login carries it\n" << Log();
    const auto change = WaitForLine(0, {"# 西门听雪 leaves the table; 东郭先生 sits down"}, 400s);
    ASSERT_TRUE(change) << Log() << ReadBytes(folder_.File("client.err"));
    const auto ready = WaitForLine(*change, {"C CmdTableState(16) seat=1 state=1"}, 120s);
    ASSERT_TRUE(ready) << "no ready from the own seat after the table changed\n" << Log();
    ASSERT_TRUE(WaitForLine(*ready, {"# hand 2,"}, 60s)) << Log();

    // The panel opposite once the second hand's result has settled there, with the coin change
    // still held back.
    ASSERT_TRUE(WaitFor([&] { return relay.Holding(); }, 400s, 200ms)) << "no coin change for 东郭先生\n" << Log();
    ASSERT_TRUE(table_.WaitForWindowTitled("战绩板", [](const testing::XTable::Geometry&) { return true; }, 60s));
    const int coins_left = CoinsAt[2][0], coins_top = CoinsAt[2][1];
    std::optional<testing::Shot> settled;
    ASSERT_TRUE(WaitFor([&] {
        const auto now = table_.Grab(coins_left, coins_top, CoinsWidth, CoinsHeight);
        const bool same = now && settled && now->rgb == settled->rgb;
        settled = now;
        return same;
    }, 60s, 1s));
    relay.Release();
    EXPECT_TRUE(table_.WaitForChange(coins_left, coins_top, *settled, 60s, 8)) << "the coins opposite never changed";
    EXPECT_EQ(Log().find("REFUSED"), std::string::npos) << Log();
}

// Left alone for three hands, the client shows on each seat's panel the coins that seat had
// when it sat down and every hand's result since, as the table's log has them: each hand moves
// the coins once. Each hand is checked once the player is ready for the next, when its result
// has long settled, so a second move of the same coins would show.
TEST_F(PracticePlayEndToEndTest, EachPanelShowsTheStartingCoinsAndTheResultsSoFar) {
    ASSERT_TRUE(OwnProgramFolder());
    const int port = testing::StartPractice(*this, {"--seed", "7", "--turn-seconds", "1", "--pace-ms", "0"});
    ASSERT_NE(port, 0);
    StartLobby({"--server-port", std::to_string(port)});
    ASSERT_TRUE(table_.FindWindow(60s)) << ReadBytes(folder_.File("client.err"));

    std::array<int64_t, 4> seated{}, coins{};
    for (int hand = 0; hand <= 3; ++hand) {
        SCOPED_TRACE(hand == 0 ? "as the table seats the player" : "after hand " + std::to_string(hand));
        // Before the first hand the profiles alone; after hand N, once N + 1 starts at the
        // player's ready.
        const auto next = WaitForLine(0, {"# hand " + std::to_string(hand + 1) + ","}, 400s);
        ASSERT_TRUE(next) << Log() << ReadBytes(folder_.File("client.err"));
        const std::vector<std::string> lines = Lines(Log());
        coins = CoinsByTheLog(lines, *next);
        if (hand == 0) seated = coins;
        for (int seat = 0; seat < 4; ++seat) {
            const int x = CoinsAt[seat][0], y = CoinsAt[seat][1];
            const std::string caption = NumberText(static_cast<double>(coins[seat])) + "金币";
            const PictureData want = CoinCaptionOnTable(x, y, caption);
            ASSERT_FALSE(want.pixels.empty());
            int differing = -1;
            EXPECT_TRUE(WaitFor([&] { return (differing = table_.DifferingPixels(x, y, want)) == 0; }, 20s, 200ms))
                << "seat " << seat << "'s panel does not show " << caption << ": " << differing << " pixels differ\n"
                << Log();
        }
    }
    EXPECT_NE(coins, seated) << "no hand moved any coins\n" << Log();
    EXPECT_EQ(Log().find("REFUSED"), std::string::npos) << Log();
}

}  // namespace
}  // namespace hovk
