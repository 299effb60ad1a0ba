// What the turn tests share: a laid-out table reset for a hand, the own seat logged in with bit
// 2, its concealed run set up from codes, the messages the client queued read back from the
// send ring, and clicks at a control's place on the table through the window's mouse input.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WireFields.h"
#include "core/Rings.h"
#include "hands/HandsTestSupport.h"
#include "platform/Keys.h"
#include "turn/TurnInput.h"

namespace hovk::test {

class TurnTest : public HandsTest {
protected:
    void SetUp() override { NewTurn(); }

    // A fresh hand: nothing queued yet, the countdown last left at the full turn time so that
    // an offer takes the turn time it carries.
    void NewTurn(float scale = FullScale) {
        NewTable(scale);
        state().LoggedIn = True;
        state().TurnTimeLimit = 10;
        state().CountdownSeconds = 10;
        sent_from_ = state().SendWriteIndex;
    }

    // The own concealed run holds `codes` from slot `start` on (4 before any meld, 7 after
    // one), on images 40, 41, ...
    void OwnHand(const std::vector<TileCode>& codes, int start = 4) {
        SeatHand& own = state().SeatHands[0];
        own.ConcealedStart = static_cast<int16_t>(start);
        own.MeldEnd = static_cast<int16_t>(start - 1);
        own.ConcealedCount = static_cast<int16_t>(codes.size());
        for (size_t i = 0; i < codes.size(); ++i)
            own.Slots[start + static_cast<long>(i)] = {SlotConcealed, codes[i], static_cast<int16_t>(40 + i)};
    }

    // An own peng of `code` in slots 1 to 3, the concealed run then from slot 7.
    void OwnPeng(TileCode code) {
        for (int slot = 1; slot <= 3; ++slot) state().SeatHands[0].Slots[slot] = {SlotPeng, code, static_cast<int16_t>(60 + slot)};
    }

    // A turn offer for the own seat through the real decode and dispatch: "cmd=6 seat=2 " and
    // `fields`.
    void Offer(const std::string& fields) { DecodeAndDispatch("cmd=6 seat=2 " + fields); }

    // The messages queued since the last call.
    std::vector<WireMessage> TakeSent() {
        std::vector<WireMessage> sent;
        while (WholeMessageWaiting(sent_from_, state().SendWriteIndex)) sent.push_back(TakeMessage(state().SendRing, sent_from_));
        return sent;
    }

    // The messages queued since the last call are exactly `expected`, each in the table
    // server's field words and checked byte for byte (every byte not named is 0).
    void ExpectSent(const std::vector<std::string>& expected) {
        const std::vector<WireMessage> sent = TakeSent();
        ASSERT_EQ(sent.size(), expected.size()) << "messages queued";
        for (size_t i = 0; i < sent.size(); ++i) {
            for (const std::string& mismatch : tools::ParseMessageFields(expected[i] + " rest=0").Mismatches(sent[i]))
                ADD_FAILURE() << "message " << i << " (" << expected[i] << "): " << mismatch;
        }
    }

    // A left click (press and release) at the middle of `control`, as the window delivers it;
    // the clicks of the claim controls are wired as start-up wires them.
    void ClickOn(const Control& control, bool twice = false) {
        if (!wired_) WireClaimControls(client_);
        wired_ = true;
        if (!main().Visible()) main().Show();
        const float x = control.PixelLeft() + control.PixelWidth() / 2;
        const float y = control.PixelTop() + control.PixelHeight() / 2;
        main().MouseInput(MouseAction::Down, MouseButton::Left, 0, x, y);
        main().MouseInput(MouseAction::Up, MouseButton::Left, 0, x, y);
        if (!twice) return;
        main().MouseInput(MouseAction::DblClick, MouseButton::Left, 0, x, y);
        main().MouseInput(MouseAction::Up, MouseButton::Left, 0, x, y);
    }

    // Which claim buttons show, are enabled, and are offered.
    std::string Buttons() {
        std::string shown;
        for (int i = 0; i <= 4; ++i) {
            const Image& b = main().Operation[i];
            shown += b.Visible() ? (b.Enabled() ? 'E' : 'v') : (b.Enabled() ? 'h' : '-');
        }
        return shown;
    }
    std::string Offered() {
        std::string offered;
        for (int i = 0; i <= 4; ++i) offered += state().OperationButtonState[i] == ClaimButtonState::Offered ? '1' : '0';
        return offered;
    }

    // Whether claim button `i` shows its picture of `id`.
    bool ShowsPicture(const Image& image, int16_t id) { return image.GetPicture() == ResourcePicture(id); }

    int32_t sent_from_ = 0;
    bool wired_ = false;
};

}  // namespace hovk::test
