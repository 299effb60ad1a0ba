// Building and queuing outgoing messages, the rings across their wrap, and decoding received
// headers, seat names and ting offers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "connection/Receiving.h"
#include "core/Commands.h"
#include "core/Rings.h"
#include "support/ClientTest.h"

namespace hovk {
namespace {

using test::ClientTest;

// The bounds are both inclusive, hence the + 1: from 2 to 3 gives two bytes.
std::vector<uint8_t> Bytes(const WireMessage& m, int from, int to) {
    return std::vector<uint8_t>(m.begin() + from, m.begin() + to + 1);
}

// ClientTest supplies the client, its state and Arrive, which puts a message into the receive
// ring. The tests then call the ring functions directly and look at the indexes and bytes they
// leave behind.
class RingsTest : public ClientTest {
protected:
    // The messages waiting in the send ring, oldest first.
    std::vector<WireMessage> Queued() {
        // The messages are taken through a copy of the read index, so they stay queued and Queued
        // can be called again on the same ring.
        int32_t read = state().SendReadIndex;
        return test::TakeQueued(state(), read);
    }
};

TEST_F(RingsTest, ClaimCarriesTwosComplementParametersAndTheExtraByte) {
    state().ClaimExtra = 5;
    state().SessionStamp = {0xA1, 0x07};
    CommandRecord claim;
    claim.Command = CmdClaim;
    // Negative values travel as two's complement, high byte first: -2 becomes FF FE. Four of the
    // six parameters travel in bytes 8 to 15, two bytes each.
    claim.Params = {8, 0x2011, 0, -2, 0, 0};
    SendCommand(client_, claim);

    const std::vector<WireMessage> queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    const WireMessage& m = queued[0];
    EXPECT_EQ(Bytes(m, 2, 3), (std::vector<uint8_t>{0x00, 0x07}));
    EXPECT_EQ(Bytes(m, 8, 15), (std::vector<uint8_t>{0x00, 0x08, 0x20, 0x11, 0x00, 0x00, 0xFF, 0xFE}));
    // The extra byte travels at 17 and is set back to 0 by the send, so it goes out with one claim
    // and not with the next.
    EXPECT_EQ(m[17], 5);
    EXPECT_EQ(Bytes(m, 260, 261), (std::vector<uint8_t>{0xA1, 0x07}));
    EXPECT_EQ(claim.Params[3], 32766) << "the caller's record holds the value plus 32768";
    EXPECT_EQ(state().ClaimExtra, 0);
    EXPECT_TRUE(state().SendPending);
}

TEST_F(RingsTest, ChatTakesOutgoingChatAsGbkUpToAHundredCharacters) {
    struct Case {
        const char* name;
        std::string text;
        size_t body_bytes;  // GBK bytes from offset 16
    };
    // The limit counts characters and not bytes: 100 single-byte ones take 100 bytes, 100
    // double-byte ones take 200. The mixed text has six single-byte characters and four
    // double-byte ones, 6 + 8 = 14 bytes.
    const Case cases[] = {
        {"150 single-byte characters send the first 100", std::string(150, 'x'), 100},
        {"100 double-byte characters fill 16..215", [] {
             std::string s;
             for (int i = 0; i < 100; ++i) s += "中";
             return s;
         }(), 200},
        {"mixed text", "Lee&说道: 你好", 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty ring per case keeps the message of the case before out of the count below.
        ResetRingIndexes(client_);
        state().OutgoingChat = c.text;
        CommandRecord chat;
        chat.Command = CmdChat;
        chat.SeatBit = 4;
        SendCommand(client_, chat);
        const std::vector<WireMessage> queued = Queued();
        ASSERT_EQ(queued.size(), 1u);
        const WireMessage& m = queued[0];
        // Sending uses up the text, so a second chat command would find nothing to send.
        EXPECT_TRUE(state().OutgoingChat.empty());
        for (size_t i = 0; i < c.body_bytes; ++i) ASSERT_NE(m[16 + i], 0) << "offset " << 16 + i;
        // The rest of the body has to be 0 up to 259, so no old bytes leave with the message. The
        // check stops there because the session stamp starts at 260.
        for (int i = 16 + static_cast<int>(c.body_bytes); i < 260; ++i) ASSERT_EQ(m[i], 0) << "offset " << i;
    }
    // The ring still holds the last case's message. Its four single-byte characters take 16 to 19,
    // so the first double-byte one starts at 20.
    EXPECT_EQ(Queued()[0][16], 'L');
    EXPECT_EQ(Bytes(Queued()[0], 20, 21), (std::vector<uint8_t>{0xCB, 0xB5}));  // 说 in GBK
}

TEST_F(RingsTest, ChatWithoutTextQueuesNothingButStillRewritesNegativeParameters) {
    // The flag is cleared first so that the check below shows this send did not set it.
    state().SendPending = false;
    CommandRecord chat;
    chat.Command = CmdChat;
    chat.Params[1] = -1;
    SendCommand(client_, chat);
    EXPECT_TRUE(Queued().empty());
    EXPECT_FALSE(state().SendPending);
    // -1 + 32768 = 32767. The caller's record is changed even though nothing was queued, so it no
    // longer holds the value it was filled with.
    EXPECT_EQ(chat.Params[1], 32767);
}

TEST_F(RingsTest, RawMessageGetsOnlyTheStampAlsoInTheCallersCopy) {
    state().SessionStamp = {0x12, 0x34};
    WireMessage raw;
    // Filling the whole message with one value makes any byte changed besides the stamp stand out.
    raw.fill(0x5A);
    QueueRawMessage(client_, raw);
    EXPECT_EQ(Bytes(raw, 260, 261), (std::vector<uint8_t>{0x12, 0x34}));
    ASSERT_EQ(Queued().size(), 1u);
    // This equality relies on the stamp being written into the caller's array too; a stamp put
    // into the ring alone would make the two differ at 260 and 261.
    EXPECT_EQ(Queued()[0], raw);
    EXPECT_EQ(raw[259], 0x5A);
    EXPECT_EQ(raw[262], 0x5A);
}

TEST_F(RingsTest, AppendAcrossTheEndOfTheRingLeavesTheNextMessageAtZero) {
    state().SendReadIndex = state().SendWriteIndex = RingSize - MessageSize;  // 34544
    // The first command fills the last slot exactly. The write index then has to be 0 and not
    // RingSize, or the second one would land outside the ring.
    for (int command : {CmdKeepAlive, CmdClaim}) {
        CommandRecord record;
        record.Command = static_cast<int16_t>(command);
        SendCommand(client_, record);
        if (command == CmdKeepAlive) {
            EXPECT_EQ(state().SendWriteIndex, 0);
        }
    }
    EXPECT_EQ(state().SendRing[RingSize - MessageSize + 3], CmdKeepAlive);
    EXPECT_EQ(state().SendRing[3], CmdClaim);
    const std::vector<WireMessage> queued = Queued();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0][3], CmdKeepAlive);
    EXPECT_EQ(queued[1][3], CmdClaim);
}

TEST_F(RingsTest, ReceivedMessagesAcrossTheEndOfTheRingAreDecodedWhole) {
    state().ReceiveReadIndex = state().ReceiveWriteIndex = RingSize - MessageSize;
    const WireMessage first = test::ServerMessage(CmdNoop, 1, {0, 1});
    const WireMessage second = test::ServerMessage(CmdNoop, 2, {0, 2});
    // Both messages come in a single append, so the append itself has to split them at the ring's
    // end: the first goes into the last slot, the second to the front.
    std::vector<uint8_t> both(2 * MessageSize);
    std::copy(first.begin(), first.end(), both.begin());
    std::copy(second.begin(), second.end(), both.begin() + MessageSize);
    AppendToReceiveRing(client_, both);  // 544 bytes in one arrival
    EXPECT_EQ(state().ReceiveWriteIndex, MessageSize);
    DecodeReceivedMessage(client_);
    EXPECT_EQ(state().CurrentMessage, first);
    // One decode takes exactly one message, and the read index wraps just as the write index does.
    EXPECT_EQ(state().ReceiveReadIndex, 0);
    DecodeReceivedMessage(client_);
    EXPECT_EQ(state().CurrentMessage, second);
    EXPECT_EQ(state().ReceiveReadIndex, MessageSize);
}

// Taking up a lost connection: the whole messages still waiting are kept and decoded as they
// came, the part of one behind them is dropped, and the next byte starts a message, also where
// the waiting bytes run across the end of the ring. What was queued to send stays queued.
TEST_F(RingsTest, ResumingKeepsTheWholeMessagesWaitingAndDropsTheCutOffPart) {
    struct Case {
        const char* name;
        int32_t read_index;
        int whole;
        int part;
    };
    // 271 is one byte short of a message, the longest part that still has to be dropped. In the
    // last case the first whole message takes the final slot, the second lies at 0 to 271 and the
    // 100 cut-off bytes follow from 272.
    for (const Case& c : {Case{"only a part", 0, 0, 136}, Case{"two whole and a part", 3 * MessageSize, 2, 271},
                          Case{"whole ones only", 5 * MessageSize, 3, 0},
                          Case{"across the end", RingSize - MessageSize, 2, 100}}) {
        SCOPED_TRACE(c.name);
        // Equal indexes mean an empty ring, so this also clears whatever the case before left
        // behind.
        state().ReceiveReadIndex = state().ReceiveWriteIndex = c.read_index;
        std::vector<uint8_t> bytes;
        for (int i = 0; i < c.whole; ++i) {
            // The pair ends up in bytes 260 and 261, so byte 261 numbers the messages and the
            // order can be checked after decoding.
            const WireMessage m = test::ServerMessage(CmdNoop, 1, {0, static_cast<uint8_t>(i + 1)});
            bytes.insert(bytes.end(), m.begin(), m.end());
        }
        const WireMessage cut = test::ServerMessage(CmdDiscard, 1, {0, 99});
        // The cut-off message has another command and the number 99, so any of it that got decoded
        // would be noticed.
        bytes.insert(bytes.end(), cut.begin(), cut.begin() + c.part);
        AppendToReceiveRing(client_, bytes);
        state().SendReadIndex = state().SendWriteIndex = c.read_index;
        WireMessage keep_alive = test::ServerMessage(CmdKeepAlive, 1);
        QueueRawMessage(client_, keep_alive);

        ResetRingsKeepingWholeMessages(client_);
        EXPECT_EQ(test::RingBytes(state()), c.whole * MessageSize);
        EXPECT_EQ(Queued(), std::vector<WireMessage>{keep_alive}) << "what was queued goes out on the new connection";
        // Had the cut-off part been kept, this message would be read c.part bytes too early and
        // come out as a mix of the two.
        const WireMessage next = test::ServerMessage(CmdNoop, 1, {0, 42});
        AppendToReceiveRing(client_, std::vector<uint8_t>(next.begin(), next.end()));
        for (int i = 0; i < c.whole; ++i) {
            DecodeReceivedMessage(client_);
            EXPECT_EQ(state().CurrentMessage[261], i + 1);
        }
        DecodeReceivedMessage(client_);
        EXPECT_EQ(state().CurrentMessage, next);
        EXPECT_EQ(test::RingBytes(state()), 0);
    }
}

TEST_F(RingsTest, AMessageThatWouldFillTheRingIsRefusedAndTheQueuedOnesKept) {
    state().SendReadIndex = state().SendWriteIndex = 5 * MessageSize;  // full also across the wrap
    // The ring has room for 128 messages but holds at most 127. One more would bring the write
    // index round to the read index, and a full ring would look empty.
    for (int i = 0; i < 127; ++i) {
        CommandRecord record;
        record.Command = CmdDiscard;
        record.Params[0] = static_cast<int16_t>(i);
        SendCommand(client_, record);
    }
    CommandRecord one_more;
    one_more.Command = CmdKeepAlive;
    state().SendPending = false;  // as the send step leaves it while the socket is down
    SendCommand(client_, one_more);
    EXPECT_TRUE(state().SendPending) << "the queued ones still go out once the socket is up";
    std::vector<WireMessage> queued = Queued();
    ASSERT_EQ(queued.size(), 127u);
    // The parameter's low byte is at 9, so 0 in front and 126 at the back show that the refused
    // message overwrote nothing.
    EXPECT_EQ(queued.front()[9], 0);
    EXPECT_EQ(queued.back()[9], 126);
    EXPECT_EQ(queued.back()[3], CmdDiscard);

    // Once one has left, there is room again.
    TakeMessage(state().SendRing, state().SendReadIndex);
    WireMessage raw{};
    raw[3] = CmdPropRelay;
    QueueRawMessage(client_, raw);
    queued = Queued();
    // 126 were left and one was added, this time through the raw path, which shares the ring with
    // SendCommand.
    ASSERT_EQ(queued.size(), 127u);
    EXPECT_EQ(queued.back()[3], CmdPropRelay);
}

TEST_F(RingsTest, DecoderConsumesTheWholeMessageAndKeepsTheParametersThatNeverTravel) {
    // The header layout itself is the wire code's; here its use on the ring.
    for (uint8_t command : {uint8_t{CmdTurn}, uint8_t{CmdRevealTiles}}) {
        SCOPED_TRACE(int{command});
        WireMessage m = test::ServerMessage(command, 0x31);
        m[8] = 0xFF;
        m[9] = 0x38;
        state().ReceivedHeader.Params[4] = 99;
        state().ReceivedHeader.Params[5] = -7;
        Arrive(m);
        DecodeReceivedMessage(client_);
        // The same two bytes give 56 for CmdTurn, which takes just 0x38, and -200 for
        // CmdRevealTiles, which takes 0xFF38 as a signed figure.
        EXPECT_EQ(state().ReceivedHeader.Params[0], command == CmdTurn ? 56 : -200);
        EXPECT_EQ(state().ReceivedHeader.SeatBit, 1);
        EXPECT_EQ(state().ReceivedHeader.Params[4], 99);
        EXPECT_EQ(state().ReceivedHeader.Params[5], -7);
        EXPECT_EQ(state().CurrentMessage, m);
        EXPECT_EQ(state().ReceiveReadIndex, state().ReceiveWriteIndex);
    }
}

TEST_F(RingsTest, SeatNamesAreAppendedByTheServersSeatIndex) {
    // Seats arrive as a single bit: 4 is 1 << 2 and stands for index 2, and the 1 used further
    // down stands for index 0.
    WireMessage name = test::ServerMessage(CmdSeatName, 4);
    const std::string abcd = "abcd";
    std::copy(abcd.begin(), abcd.end(), name.begin() + 16);
    Arrive(name);
    DecodeReceivedMessage(client_);
    EXPECT_EQ(state().SeatNames[2], "abcd");
    Arrive(name);
    DecodeReceivedMessage(client_);
    EXPECT_EQ(state().SeatNames[2], "abcdabcd") << "names are appended until a table reset";

    WireMessage full = test::ServerMessage(CmdSeatName, 1);
    // Sixteen letters fill 16 to 31 without a 0, so the field's width alone has to keep the z out.
    for (int i = 16; i <= 31; ++i) full[i] = static_cast<uint8_t>('a' + i - 16);
    full[32] = 'z';  // beyond the name's field
    Arrive(full);
    DecodeReceivedMessage(client_);
    EXPECT_EQ(state().SeatNames[0], "abcdefghijklmnop");
}

TEST_F(RingsTest, TingOfferFillsTheCandidatesAtMostFourteen) {
    WireMessage offer = test::ServerMessage(CmdTurn, 1);
    offer[15] = 1;  // Params(3)
    // Byte 16 is the count and the candidates follow from 17. They are stored the same way, with
    // the count at index 0 and candidate n at index n.
    offer[16] = 2;
    offer[17] = 0x21;
    offer[18] = 0x35;
    Arrive(offer);
    DecodeReceivedMessage(client_);
    EXPECT_EQ(state().TingMode, 1);
    EXPECT_EQ(state().TingCandidates[0], 2);
    EXPECT_EQ(state().TingCandidates[1], 0x21);
    EXPECT_EQ(state().TingCandidates[2], 0x35);

    // The ting discard after a chi-ting.
    state().TingMode = 2;
    state().TingChosen = True;
    offer[15] = 3;
    // The message claims 20 candidates and 14 are kept. The last one stored comes from byte 30 and
    // is 0x41 + 13; what follows it is ignored.
    offer[16] = 20;
    for (int i = 0; i < 20; ++i) offer[17 + i] = static_cast<uint8_t>(0x41 + i);
    Arrive(offer);
    DecodeReceivedMessage(client_);
    EXPECT_EQ(state().TingMode, 1);
    EXPECT_EQ(state().TingAfterChi, True);
    EXPECT_EQ(state().TingCandidates[0], 14) << "the count says how many were stored";
    EXPECT_EQ(state().TingCandidates[14], 0x41 + 13);
    // The message is consumed whole even though its count was cut down, so the next decode starts
    // at a message boundary.
    EXPECT_EQ(state().ReceiveReadIndex, state().ReceiveWriteIndex);
}

}  // namespace
}  // namespace hovk
