// The peng, kong and hu claims. Each claim lays its tiles provisionally into the own seat's next
// meld slots and goes out as CmdClaim; the server's confirmation lays the meld out from there
// and from KongOptions(0).
#include <optional>

#include "hands/EndOnError.h"
#include "media/PictureResources.h"
#include "turn/Claims.h"
#include "turn/TurnShared.h"

namespace hovk {

namespace {

constexpr int KongImages = 5;
// The peng's two tiles come from the hand; the server counts them from this byte.
constexpr uint8_t PengTilesFromHand = 2;

enum class KongKind { Added, Exposed, Concealed };

// The first own concealed slot from `from` on whose code is `code`.
std::optional<int16_t> FindConcealed(const SeatHand& own, int16_t code, int from) {
    for (int slot = from; slot < own.ConcealedStart + own.ConcealedCount; ++slot)
        if (own.Slots[slot].TileCode == code) return static_cast<int16_t>(slot);
    return std::nullopt;
}

// Slot `to` becomes a copy of slot `from` (state, code, image) in state `slot_state`.
void CopyIntoMeld(SeatHand& own, int to, int from, int16_t slot_state) {
    own.Slots[to] = own.Slots[from];
    own.Slots[to].SlotState = slot_state;
}

// The three concealed tiles from `slot` on take the next meld slots as a kong of `slot_state`.
void PlaceKongMeld(SeatHand& own, int16_t slot, int16_t slot_state) {
    for (int i = 0; i < 3; ++i) CopyIntoMeld(own, own.MeldEnd - 2 + i, slot + i, slot_state);
}

// An exposed or concealed kong: the three concealed tiles from `slot` take the next meld slots
// in `slot_state`, and the claim carries `tile` three times.
void SendThreeTileKong(Client& client, int16_t slot, int16_t slot_state, int16_t op, TileCode tile) {
    GameState& state = client.state;
    state.PendingKongGroups = 0;
    PlaceKongMeld(state.SeatHands[0], slot, slot_state);
    state.ClaimExtra = static_cast<uint8_t>(state.PendingKongGroups);
    SendClaim(client, op, MeldTile(tile), MeldTile(tile), MeldTile(tile));
    state.ClaimAnswered = True;
}

void SendKind(Client& client, KongKind kind, int16_t slot) {
    switch (kind) {
        case KongKind::Added: SendAddedKong(client, slot); break;
        case KongKind::Exposed: SendExposedKong(client, slot); break;
        case KongKind::Concealed: SendConcealedKong(client, slot); break;
    }
}

}  // namespace

void SendPeng(Client& client, int16_t code) {
    GameState& state = client.state;
    SeatHand& own = state.SeatHands[0];
    code &= 0xFF;
    // The run is sorted, so the pair stands side by side; a hand the server offered a peng
    // without a pair has nothing to claim, and the time-out play passes.
    const std::optional<int16_t> first = FindConcealed(own, code, own.ConcealedStart);
    const std::optional<int16_t> second = first ? FindConcealed(own, code, *first + 1) : std::nullopt;
    if (!second) {
        StartChooserCountdown(client);
        return;
    }
    state.DiscardImage = state.MiddleTileImage;
    const int end = own.MeldEnd;
    CopyIntoMeld(own, end - 2, *first, SlotPeng);
    CopyIntoMeld(own, end - 1, *second, SlotPeng);
    own.Slots[end] = {SlotPeng, code, state.DiscardImage};
    state.ClaimExtra = PengTilesFromHand;
    const int16_t tile = MeldTile(own.Slots[end - 2].TileCode);
    SendClaim(client, OpPeng, tile, tile, tile);
    state.ClaimAnswered = True;
    state.BarredDiscardsOn = False;
    state.BarredDiscards[0] = 0;
    state.BarredDiscards[1] = 0;
    // On a hand already open the claimed tile may not go out again at once.
    if (state.OwnHandOpen) {
        state.BarredDiscardsOn = True;
        state.BarredDiscards[0] = code;
    }
}

void OfferKongChoices(Client& client) {
    EndOnRuntimeError(client, "OfferKongChoices", [&client] {
        GameState& state = client.state;
        const SeatHand& own = state.SeatHands[0];
        const int end = own.ConcealedStart + own.ConcealedCount;
        auto code = [&own](int slot) { return own.Slots[slot].TileCode; };
        int count = 0;
        std::optional<KongKind> first_kind;
        // The chooser has five images: further options are not offered.
        auto record = [&](int16_t slot, KongKind kind) {
            if (count == KongImages) return;
            state.KongOptions[count++] = slot;
            if (!first_kind) first_kind = kind;
        };
        if (state.OfferedOps & OpAddedKong) {
            for (int meld = 1; meld <= own.MeldEnd - 5; meld += 3) {
                if (own.Slots[meld].SlotState != SlotPeng) continue;
                if (const auto slot = FindConcealed(own, code(meld), own.ConcealedStart)) record(*slot, KongKind::Added);
            }
        }
        if (state.OfferedOps & OpExposedKong) {
            const TileCode discard = state.LastDiscardCode & 0xFF;
            for (int j = own.ConcealedStart; j <= end - 3; ++j) {
                if (code(j) == discard && code(j + 2) == discard) {
                    record(static_cast<int16_t>(j), KongKind::Exposed);
                    break;
                }
            }
        }
        if (state.OfferedOps & OpConcealedKong) {
            for (int j = own.ConcealedStart; j <= end - 4; ++j)
                if (code(j) == code(j + 3) && code(j) != state.SpecialTile) record(static_cast<int16_t>(j), KongKind::Concealed);
        }

        if (count == 1) {
            SendKind(client, *first_kind, state.KongOptions[0]);
            return;
        }
        // None at all: nothing is shown, and the countdown restarts so that the time-out passes.
        HideClaimButtons(client);
        for (int i = 0; i < count; ++i)
            PlaceChooserImage(client, ChooserLayout::KongOptions, i,
                              TilePictureIndex(ViewOwnStanding, code(state.KongOptions[i])));
        StartChooserCountdown(client);
    });
}

void SendExposedKong(Client& client, int16_t slot) {
    // The discard takes no slot yet: the confirmation adds it.
    SendThreeTileKong(client, slot, SlotExposedKong, OpExposedKong, client.state.LastDiscardCode);
}

void SendConcealedKong(Client& client, int16_t slot) {
    // The fourth tile stays in the concealed run until the confirmation.
    SendThreeTileKong(client, slot, SlotConcealedKong, OpConcealedKong, client.state.SeatHands[0].Slots[slot].TileCode);
}

void SendAddedKong(Client& client, int16_t slot) {
    GameState& state = client.state;
    SeatHand& own = state.SeatHands[0];
    // The confirmation moves the tile onto its peng.
    CopyIntoMeld(own, own.MeldEnd - 2, slot, SlotAddedKong);
    state.ClaimExtra = 0;
    const int16_t tile = MeldTile(own.Slots[own.MeldEnd - 2].TileCode);
    SendClaim(client, OpAddedKong, tile, tile, tile);
    state.ClaimAnswered = True;
}

void SendHu(Client& client) { SendClaim(client, OpHu); }

}  // namespace hovk
