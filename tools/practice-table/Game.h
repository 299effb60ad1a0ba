// One table of four seats playing hands by the practice rules: the wall, the deal, the turns,
// the claims and their order, ting, the bao tile and the result. It does no I/O and keeps no
// clock: the server feeds it the seats' choices and sends on what it reports, so the robots'
// tests can play whole hands without a network.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Rules.h"
#include "Wall.h"

namespace hovk::practice {

// The client's claim codes, also the bits of a turn offer.
enum Op : int {
    OpPass = 1,
    OpChi = 4,
    OpPeng = 8,
    OpExposedKong = 16,
    OpConcealedKong = 32,
    OpAddedKong = 64,
    OpChiTing = 65,
    OpHu = 128,
};

// What the table did, in order, for the server to tell the client.
struct Event {
    enum Kind { NewHand, Deal, Draw, Discard, Claim, BaoSet, BaoChange, HandOver };
    explicit Event(Kind k) : kind(k) {}
    Kind kind;
    int seat = -1;
    Tile tile = 0;
    bool ting = false;       // Discard: it declares ting
    bool from_back = false;  // Draw: a kong's replacement
    int op = 0;              // Claim
    std::array<Tile, 3> tiles{};         // Claim: two from the hand and the claimed one (chi), else the tile three times
    std::array<int, 4> dice{};           // NewHand
    std::array<std::vector<Tile>, 4> dealt;  // Deal: each seat's twelve
};

struct SeatState {
    std::vector<Tile> hand;  // concealed tiles, in the order they came
    std::vector<Meld> melds;
    std::vector<Tile> discards;
    bool ting = false;
    bool ting_due = false;  // a chi-ting was granted: the next discard declares ting
    Tile drawn = 0;         // the tile drawn this turn, 0 when the turn came by a claim
};

// What a seat may do in its own turn.
struct TurnChoices {
    bool hu = false;
    std::vector<Tile> concealed_kongs, added_kongs;
    std::vector<Tile> ting_discards;  // discards that declare ting (none once ready)
    bool locked = false;              // ready: only the drawn tile may go
    bool ting_due = false;            // after a chi-ting: only a discard that declares ting
};

// What a seat may claim of the discard on the table.
struct ClaimChoices {
    bool hu = false, peng = false, kong = false;
    std::vector<std::array<Tile, 2>> chis;       // the two hand tiles of each possible run
    std::vector<std::array<Tile, 2>> chi_tings;  // the chis after which a discard leaves the hand ready
    bool robbing = false;                        // the tile was added to a kong: only a win takes it
    bool Any() const { return hu || peng || kong || !chis.empty(); }
    // The turn offer's bits, pass included; the hu bit is ting for a seat not yet ready.
    int Bits() const;
};

struct ClaimAnswer {
    int op = OpPass;
    std::array<Tile, 2> chi{};  // the two hand tiles of a chi or a chi-ting
};

struct HandResult {
    bool drawn = true;
    int winner = -1, discarder = -1;  // discarder -1: a self-draw
    Tile tile = 0;
    int flags = 0, units = 0;
    std::array<int, 4> gains{};  // units each seat won (negative: paid)
};

class Game {
public:
    enum class Phase { Idle, Turn, Claims, Over };

    // `human` is the seat the wall is laid out for (the client's own seat).
    Game(uint64_t seed, int human);

    // Deals a hand: the dice, the wall, twelve tiles to each seat in two passes (the client's
    // order, from the human seat round), a thirteenth to each from the dealer and the dealer's
    // fourteenth. The dealer then has the turn.
    void StartHand(int dealer);

    // Replaces the concealed hands of a dealt hand and gives `turn` the turn with its last tile
    // as the one drawn: for tests that need given hands.
    void ArrangeForTest(const std::array<std::vector<Tile>, 4>& hands, int turn);
    // Gives a seat of an arranged hand its melds and its ting, for the same tests.
    void ArrangeSeatForTest(int seat, const std::vector<Meld>& melds, bool ting);

    Phase phase() const { return phase_; }
    int turn_seat() const { return turn_; }
    int dealer() const { return dealer_; }
    const SeatState& seat(int s) const { return seats_[s]; }
    const Wall& wall() const { return wall_; }
    Tile bao() const { return bao_; }
    int first_ting() const { return first_ting_; }
    const HandResult& result() const { return result_; }
    Tile last_discard() const { return discard_; }
    int discarder() const { return discarder_; }
    std::vector<Event> TakeEvents();

    TurnChoices TurnChoicesOf(int seat) const;
    ClaimChoices ClaimChoicesOf(int seat) const;
    // The claims of `seat` that can still be granted, given the answers the other seats have
    // already made: a win further round, or a peng or kong before a chi, takes the discard.
    ClaimChoices OpenClaimsOf(int seat) const;
    // Seats whose answer the claims still wait for.
    std::vector<int> AwaitedClaims() const;

    // The seat's own moves. Each returns an empty text when it was played, else why it was not
    // (and then nothing changed).
    std::string Discard(int seat, Tile tile, bool ting);
    std::string ConcealedKong(int seat, Tile tile);
    std::string AddedKong(int seat, Tile tile);
    std::string SelfDrawHu(int seat);
    std::string Answer(int seat, const ClaimAnswer& answer);

private:
    void DrawFor(int seat, bool from_back);
    void OpenClaims(int discarder, Tile tile, bool robbing);
    void ResolveClaims();
    void Win(int seat, int discarder, Tile tile, bool bao_draw);
    void EndDrawn();
    void CheckBaoChange();
    // A claim event whose three tiles are all `tile`: a kong or a win.
    void PushClaimOfOneKind(int seat, int op, Tile tile);
    int Visible(Tile tile) const;
    bool RemoveFromHand(int seat, Tile tile, int count);
    static bool Holds(const SeatState& s, Tile tile, int count);

    std::mt19937_64 random_;
    int human_;
    Wall wall_;
    std::array<SeatState, 4> seats_;
    Phase phase_ = Phase::Idle;
    int dealer_ = 0, turn_ = 0;
    std::array<int, 4> dice_{};
    Tile discard_ = 0;
    int discarder_ = -1;
    std::array<std::optional<ClaimAnswer>, 4> answers_;
    std::array<ClaimChoices, 4> claim_choices_;
    bool robbing_ = false;  // the claims are on a tile added to a kong
    Tile bao_ = 0;
    int first_ting_ = -1;
    HandResult result_;
    std::vector<Event> events_;
};

}  // namespace hovk::practice
