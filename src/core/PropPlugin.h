// The lobby's optional plug-in, called by method name in the original design; here a C++
// interface. Absent (null) unless a plug-in was loaded; its methods are called only while
// PropPluginState > 0. The methods below are the ones the connection code calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/FixedTable.h"
#include "core/WireMessage.h"
#include "platform/Picture.h"

namespace hovk {

// Per seat s: (0, s) the caption of its prize line, (1, s) extra lines separated by "|".
using BoxAwardTable = FixedTable<FixedTable<std::string, 4>, 2>;

class PropPlugin {
public:
    virtual ~PropPlugin() = default;

    // kind 1 sound switch, 2 seat taken or left, 3 server link; `on` its new state; `position`
    // the seat it concerns (0 where none does).
    virtual void rec_state(int16_t kind, bool on, int16_t position) = 0;
    // Tells the plug-in who sits at `position`; false when it refuses the player. Texts UTF-8.
    virtual bool SetUserinfo(const std::string& display_name, const std::string& account_name, int16_t seat_bit,
                             int16_t position, bool has_credit, uint8_t gender, const std::string& title,
                             const std::string& avatar_code) = 0;
    // Hands the plug-in its settings file as it starts.
    virtual void Ainit(const std::string& file) = 0;
    virtual void SetKeyDown(int16_t key_code) = 0;
    // The quit key was pressed at the table (the plug-in's prop store is told with 2).
    virtual void setbankstate(int16_t state) = 0;
    // A message from the server that is the plug-in's own.
    virtual void Rec_MSG(WireMessage& message) = 0;
    // The number of items the plug-in has queued for the client.
    virtual int32_t CheckSendBuff() = 0;
    // Fetches one item into the arguments. Sizes are the plug-in's: the caller checks them
    // (a message must have 272 bytes, a layout 4 entries) before using them.
    virtual void GetSendBuff(Picture& picture, std::string& text, std::vector<uint8_t>& message, int16_t& kind,
                             std::vector<int32_t>& layout, std::vector<int32_t>& params) = 0;
    // 1 when the hand's box prizes are known and filled in.
    virtual int32_t GetScoreInfo(FixedTable<std::string, 4>& prize_texts, FixedTable<double, 4>& prizes,
                                 BoxAwardTable& awards) = 0;
    virtual void InitShowNext(bool show) = 0;
    // The hand's result is in: the plug-in runs its treasure-box phase.
    virtual void InitShowEnd() = 0;
    // Forgets the player shown at `position` (1..3), when a new seating is complete.
    virtual void ClearUser(int16_t position) = 0;
    // mode 1 at program end, 0 when the table is left.
    virtual void InitExit(int16_t mode) = 0;
};

}  // namespace hovk
