// Coins the server gives or takes outside a hand's result: the own player's and another
// player's, named by account.
#include <string>

#include "core/SharedRoutines.h"
#include "dispatch/Handlers.h"

namespace hovk {

namespace {

constexpr int SignOffset = 16;
constexpr int MagnitudeOffset = 17;  // 17..24, least significant byte first
constexpr int AccountOffset = 25;
constexpr int AccountWidth = 17;  // 25..41; a lead byte at 41 takes its trail byte from 42

// The signed amount, in double precision: magnitudes past 2^53 keep a double's precision
// rather than wrapping.
double SignedAmount(const ReceivedMessage& message) {
    double magnitude = 0;
    for (int offset = MagnitudeOffset + 7; offset >= MagnitudeOffset; --offset)
        magnitude = magnitude * 256 + message.Byte(offset);
    return message.Byte(SignOffset) == 0 ? magnitude : -magnitude;
}

// No player holds fewer than 0 coins, whatever the server takes.
void ChangeCoins(Client& client, int position, double amount) {
    PlayerProfile& profile = client.state.PlayerProfiles[position];
    profile.Coins += amount;
    if (profile.Coins < 0) profile.Coins = 0;
    client.Main().Cash[position].SetCaption(NumberText(profile.Coins) + "金币");
}

}  // namespace

// CmdOwnCoins: 16 0 added, else taken; 17..24 the amount, unsigned little-endian
void OnOwnCoins(Client& client, ReceivedMessage& message) { ChangeCoins(client, 0, SignedAmount(message)); }

// CmdPlayerCoins: 16 0 added, else taken; 17..24 the amount, unsigned little-endian; 25..41 the
// player's account, ended by 0. Only the other seats are looked at, the lowest position first.
void OnPlayerCoins(Client& client, ReceivedMessage& message) {
    const double amount = SignedAmount(message);
    const std::string account = message.AccountName(AccountOffset, AccountWidth);
    for (int position = 1; position <= 3; ++position) {
        if (client.state.PlayerProfiles[position].AccountName != account) continue;
        ChangeCoins(client, position, amount);
        return;
    }
}

}  // namespace hovk
