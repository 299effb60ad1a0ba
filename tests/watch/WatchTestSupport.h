// What the watching tests share: a watching client on a laid-out table, and the messages of a
// restore written as the server sends them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "hands/HandsTestSupport.h"

namespace hovk::test {

inline constexpr double WatchedId = 5001;

// One entry of a hand message: its kind (2 exposed, 1 concealed, 0 none) and its tile.
struct Entry {
    int kind;
    int tile;
};
inline std::vector<Entry> Exposed(const std::vector<int>& tiles) {
    std::vector<Entry> entries;
    for (int tile : tiles) entries.push_back({2, tile});
    return entries;
}
inline std::vector<Entry> Concealed(const std::vector<int>& tiles) {
    std::vector<Entry> entries;
    for (int tile : tiles) entries.push_back({1, tile});
    return entries;
}
inline std::vector<Entry> operator+(std::vector<Entry> a, const std::vector<Entry>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The entries as the message's field words: kind in the high nibble, then the tile.
inline std::string EntryFields(const std::vector<Entry>& entries) {
    if (entries.empty()) return "";
    std::string bytes;
    char pair[8];
    for (const Entry& e : entries) {
        std::snprintf(pair, sizeof pair, "%02x %02x ", (e.kind << 4) & 0xFF, e.tile & 0xFF);
        bytes += pair;
    }
    bytes.pop_back();
    return "@16=\"" + bytes + "\"";
}

// A profile for the store: seat byte, user number, names and gender.
inline std::string ProfileFields(int seat_byte, double user_id, const std::string& who, int gender = 1,
                                 const std::string& avatar = "m3") {
    char gender_byte[4];
    std::snprintf(gender_byte, sizeof gender_byte, "%02x", gender & 0xFF);
    return "cmd=20 seat=" + std::to_string(seat_byte) + " text@16=" + who + "-name text@48=" + avatar + " @64=" + gender_byte +
           " text@112=" + who + "-level le64@96=1200 text@168=" + who + " text@184=" + who + "-title le64@226=" +
           std::to_string(static_cast<long long>(user_id));
}

class WatchTest : public HandsTest {
protected:
    // A watching client whose table is laid out for `scale` and reset, seats as HandsTest
    // leaves them (own 2, left 1, opposite 8, right 4).
    void Watch(float scale = FullScale) {
        NewTable(scale);
        state().SpectatorMode = True;
        state().PlayerProfiles[0].UserId = WatchedId;
    }

    void WatchTable(int dealer, int die0, int die1, int special, int shown) {
        Dispatch("cmd=41 seat=" + std::to_string(dealer) + " p0=" + std::to_string(die0) + " p1=" + std::to_string(die1) +
                 " p2=" + std::to_string(special) + " p3=" + std::to_string(shown));
    }

    // The four profiles of the standard table: the watched player at server seat 2, so
    // left 1, opposite 8 and right 4, as the hand tests seat them.
    void SeatStandardTable() {
        Dispatch(ProfileFields(1, 5002, "left"));
        Dispatch(ProfileFields(2, WatchedId, "watched"));
        Dispatch(ProfileFields(8, 5003, "opposite"));
        Dispatch(ProfileFields(4, 5004, "right"));
    }

    void WatchHand(int seat_bit, const std::vector<Entry>& entries, int discards = 0, int limit = 60, int back = 0) {
        Dispatch("cmd=40 seat=" + std::to_string(seat_bit) + " c=" + std::to_string(discards) + " p1=" + std::to_string(limit) +
                 " p3=" + std::to_string(back) + " " + EntryFields(entries));
    }

    void Dispatch(const std::string& fields) {
        DecodeAndDispatch(fields);
        ASSERT_FALSE(ended_) << *ended_;
    }

    SeatHand& Hand(int seat) { return state().SeatHands[seat]; }
    const TileSlot& Slot(int seat, int slot) { return state().SeatHands[seat].Slots[slot]; }
};

}  // namespace hovk::test
