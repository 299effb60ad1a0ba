// The lobby's optional plug-in: the header a plug-in is built against. A plug-in is a shared
// library that exports CreatePropPlugin and DestroyPropPlugin; the client calls it only while
// it runs (PropPluginState > 0), except for the start-up calls. Texts are UTF-8; pictures are
// the bytes of a GIF, PNG or JPEG file. This header includes only the standard library and the
// wire message, so that a plug-in needs nothing else of the client to build.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/WireMessage.h"

namespace hovk {

// Raised whenever this interface changes; a plug-in built against another version refuses it.
inline constexpr uint32_t PropPluginInterfaceVersion = 1;

// The treasure-box geometry and pictures, in pixels of the table picture.
struct BoxInfo {
    std::array<std::array<int32_t, 2>, 15> BoxPositions{};  // left, top of each box
    std::array<int32_t, 2> BoxOpenPoint{};                   // centre of an opened box
    std::array<int32_t, 2> PrizeLabelCentre{};               // centre x, top y of the prize label
    std::array<int32_t, 2> BoxSize{};                        // width, height of a box
    std::array<int32_t, 2> PrizePictureSize{};               // width, height of the prize
    std::array<std::array<int32_t, 2>, 4> SeatPrizePoints{};  // where the prize glides, per seat
    std::array<int32_t, 2> PrizeTiming{};                    // ms per step, steps of the count-up
    std::vector<uint8_t> BoxPicture;
    std::vector<uint8_t> PrizePicture;
};

// Per seat s: [0][s] the caption of its prize line, [1][s] extra lines separated by "|".
using PrizeAwards = std::array<std::array<std::string, 4>, 2>;

class PropPlugin {
public:
    virtual ~PropPlugin() = default;

    // Start-up: true when the plug-in is ready. display_mode 1 the full layout, 2 the small one;
    // host_window the main window's native id, 0 without one.
    virtual bool Initdll(const std::string& user_name, const std::string& credential, const std::string& kind,
                         uint64_t host_window, const std::string& product, int16_t display_mode,
                         int16_t props_param) = 0;
    // Fills the box geometry; true when the plug-in offers treasure boxes.
    virtual bool GetBaoInfo(BoxInfo& info) = 0;
    // mode 1 at program end, 0 when the table is left.
    virtual void InitExit(int16_t mode) = 0;
    // The number of items the plug-in has queued for the client.
    virtual int32_t CheckSendBuff() = 0;
    // Fetches one item into the arguments. kind 0 a system line, 1 a prop message (layout:
    // width, height, left, top; params: interval, ticks, font size, colour, alignment), 2 a
    // message for the server, 3 a portrait click, 4 a key, 5 a portrait hover. The client checks
    // every size and value before it uses them.
    virtual void GetSendBuff(std::vector<uint8_t>& picture, std::string& text, std::vector<uint8_t>& message,
                             int16_t& kind, std::vector<int32_t>& layout, std::vector<int32_t>& params) = 0;
    // 1 when the hand's box prizes are known and filled in.
    virtual int32_t GetScoreInfo(std::array<std::string, 4>& prize_texts, std::array<double, 4>& prizes,
                                 PrizeAwards& awards) = 0;
    // The hand's result is in: the plug-in runs its treasure-box phase.
    virtual void InitShowEnd() = 0;
    virtual void InitShowNext(bool next) = 0;
    virtual void ShowGif(int16_t which, bool show) = 0;
    // A message from the server that is the plug-in's own.
    virtual void Rec_MSG(const WireMessage& message) = 0;
    // Tells the plug-in who sits at `position` (0 the own seat); false when it refuses the
    // player.
    virtual bool SetUserinfo(const std::string& display_name, const std::string& account_name, int16_t seat_bit,
                             int16_t position, bool has_credit, uint8_t gender, const std::string& title,
                             const std::string& avatar_code) = 0;
    // Forgets the player shown at `position` (1..3).
    virtual void ClearUser(int16_t position) = 0;
    // Hands the plug-in its settings file.
    virtual void Ainit(const std::string& file) = 0;
    // kind 1 sound switch, 2 seat taken or left, 3 server link; `on` its new state; `position`
    // the seat it concerns (0 where none does).
    virtual void rec_state(int16_t kind, bool on, int16_t position) = 0;
    virtual void SetKeyDown(int16_t key_code) = 0;
    // 0 opens the prop store; 2 a window of the table was opened or closed.
    virtual void setbankstate(int16_t state) = 0;
    // True when the video of `position` is shown.
    virtual bool ShowBwVideo(int16_t position, bool show, int16_t reserved) = 0;
    virtual void UpdataMyProp(bool value) = 0;
    virtual void FixBuffPos() = 0;
};

}  // namespace hovk

// What a plug-in library exports: a plug-in for `interface_version`, or null when it does not
// serve that version; and its release.
extern "C" hovk::PropPlugin* CreatePropPlugin(uint32_t interface_version);
extern "C" void DestroyPropPlugin(hovk::PropPlugin* plugin);
