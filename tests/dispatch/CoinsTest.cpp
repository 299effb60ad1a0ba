// Coin changes from the server, through the real decode and dispatch: the signed amount, the
// floor at 0, the coin label, and which player another player's change reaches.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "support/ClientTest.h"

namespace hovk {
namespace {

// Each case seats four accounts, sends one message and reads back both the stored coins and the
// Cash captions, so a change that reached only one of the two would fail.
class CoinsTest : public test::ClientTest {
protected:
    void SetUp() override { Start(DirectLine(test::RefusingPort())); }

    // Refills all four positions, so a case never starts from what the previous one left behind.
    void SeatAccounts(const std::array<std::string, 4>& accounts, double coins) {
        for (int position = 0; position < 4; ++position) {
            state().PlayerProfiles[position].AccountName = accounts[position];
            state().PlayerProfiles[position].Coins = coins;
            // No coin label can read like this, so a caption still holding it was not written
            // since seating.
            main().Cash[position].SetCaption("unchanged");
        }
    }
};

TEST_F(CoinsTest, OwnCoinsTakeTheSignedAmountAndNeverFallBelowZero) {
    struct Case {
        const char* name;
        std::string body;  // offsets 16..24: sign, then the amount from its least significant byte
        double before;
        double after;
        const char* caption;
    };
    // The amount is eight bytes: f4 01 is 0xf4 + 1 * 256 = 500, and 88 13 is 5000, more than the
    // 1000 held. A lone 01 at offset 24 is 2 to the 56th. Eight ff bytes are one less than 2 to
    // the 64th, which a double cannot hold, so the expected value is the rounded 2 to the 64th.
    const Case cases[] = {
        {"added", "00 f4 01 00 00 00 00 00 00", 1000, 1500, "1500金币"},
        {"taken", "01 f4 01 00 00 00 00 00 00", 1000, 500, "500金币"},
        {"any sign but 0 takes", "80 f4 01 00 00 00 00 00 00", 1000, 500, "500金币"},
        {"more than held leaves 0", "01 88 13 00 00 00 00 00 00", 1000, 0, "0金币"},
        {"offset 17 least significant", "00 01 02 00 00 00 00 00 00", 0, 513, "513金币"},
        {"offset 24 most significant", "00 00 00 00 00 00 00 00 01", 0, 72057594037927936.0, "72057594037927936金币"},
        {"no top bit is a sign", "00 ff ff ff ff ff ff ff ff", 0, 18446744073709551616.0, "18446744073709551616金币"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeatAccounts({"Lee", "west", "north", "east"}, 7);
        // Only the own seat gets the case's amount; the others keep 7, which shows a change
        // landing on the wrong seat.
        state().PlayerProfiles[0].Coins = c.before;
        EXPECT_EQ(DecodeAndDispatch("cmd=91 @16=\"" + c.body + "\""), Disposition::Handled);
        EXPECT_EQ(state().PlayerProfiles[0].Coins, c.after);
        EXPECT_EQ(main().Cash[0].Caption(), c.caption);
        for (int position = 1; position < 4; ++position) EXPECT_EQ(state().PlayerProfiles[position].Coins, 7) << position;
    }
}

TEST_F(CoinsTest, AnotherPlayersCoinsReachTheFirstOtherSeatWithThatAccount) {
    const std::string sixteen = "abcdefghijklmnop";
    struct Case {
        const char* name;
        std::array<std::string, 4> accounts;
        std::string name_fields;  // the account at 25..41, and what follows it
        int changed;              // the position whose coins change, -1 none
    };
    // In the last two cases a near miss is seated at another position. Cutting the 17-byte name to
    // 16 would pick position 1 instead of 2, and reading on into the 7a at 42 would match nobody.
    // Dropping the split character, c4 e3 in GBK, would pick position 2 instead of 1.
    const Case cases[] = {
        {"ends at its zero byte", {"Lee", "west", "north", "east"}, "text@25=north", 2},
        {"compared exactly", {"Lee", "west", "north", "east"}, "text@25=North", -1},
        {"the own account is never looked at", {"Lee", "west", "north", "east"}, "text@25=Lee", -1},
        {"two seats alike: the lower position", {"Lee", "west", "twin", "twin"}, "text@25=twin", 2},
        {"empty: the first seat nobody filled", {"Lee", "west", "north", ""}, "", 3},
        {"17 bytes taken whole", {"Lee", sixteen, sixteen + "q", "east"}, "text@25=" + sixteen + "q @42=7a", 2},
        {"a lead byte at 41 takes its trail from 42", {"Lee", sixteen + "你", sixteen, "east"},
         "text@25=" + sixteen + " @41=\"c4 e3\"", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeatAccounts(c.accounts, 1000);
        // The sign takes and 2c 01 is 300, so the seat found goes from 1000 to 700. A name that
        // matches no seat still counts as handled.
        EXPECT_EQ(DecodeAndDispatch("cmd=92 @16=\"01 2c 01 00 00 00 00 00 00\" " + c.name_fields), Disposition::Handled);
        for (int position = 0; position < 4; ++position) {
            SCOPED_TRACE(position);
            const bool changed = position == c.changed;
            EXPECT_EQ(state().PlayerProfiles[position].Coins, changed ? 700 : 1000);
            EXPECT_EQ(main().Cash[position].Caption(), changed ? "700金币" : "unchanged");
        }
    }
}

}  // namespace
}  // namespace hovk
