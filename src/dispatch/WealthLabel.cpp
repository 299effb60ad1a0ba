// The wealth multiplier's label.
#include "dispatch/WealthLabel.h"

#include <limits>

#include "hands/TileCells.h"

namespace hovk {

int32_t ReadWealthRate(const ReceivedMessage& message, int offset) {
    const uint32_t rate = message.LittleEndian<uint32_t>(offset);
    // Held unsigned so the comparison below is unsigned too: 0x80000000 reads as 2147483648,
    // exceeds 2147483647 and comes back as 2147483647.
    constexpr uint32_t largest = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(rate > largest ? largest : rate);
}

void PlaceWealthLabel(Client& client, int32_t shown_rate) {
    const GameState& state = client.state;
    MainWindow& main = client.Main();
    // From three digits on, the font shrinks and the label starts further left: 99 keeps size 18,
    // 100 gets 13.
    const bool wide = shown_rate >= 100;
    main.lbwealth.SetFontSize(wide ? 13 : 18);
    if (SmallLayout(state))
        main.lbwealth.Move(Nearest((wide ? 72 : 74) * state.ScaleX), main.Imgwealth.Top() + 5);
    else
        main.lbwealth.Move(wide ? 58 : 62, wide ? 284 : 282);
}

// Switches visibility only; the label keeps the place and font size PlaceWealthLabel last gave it.
void ShowWealth(Client& client, bool on) {
    client.Main().Imgwealth.SetVisible(on);
    client.Main().lbwealth.SetVisible(on);
}

}  // namespace hovk
