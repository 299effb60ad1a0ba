// A lobby plug-in that records every call made to it, with items and score answers scripted
// by the test.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/GameState.h"
#include "core/PropPlugin.h"
#include "core/WireMessage.h"

namespace hovk::test {

// Turns each plug-in call into one line of text in `calls`, in the order the calls come, and
// answers from public fields that the test fills in beforehand. Queued `items` leave through
// GetSendBuff one at a time, while the other answers stay the same until the test changes them.
// RunRecordingPlugin hands the object to the game state and returns a reference for scripting and
// checking, which is good only while the state keeps the plug-in. A test that releases the plug-in
// reads the calls from its own vector through `outlives`.
class RecordingPlugin : public PropPlugin {
    void Record(std::string call) {
        // The copy comes first: the move below leaves `call` without its text.
        if (outlives) outlives->push_back(call);
        calls.push_back(std::move(call));
    }

public:
    struct Item {
        int16_t kind;
        std::string text;
        std::vector<uint8_t> message;
        std::vector<int32_t> layout;
    };

    // Tests match this text exactly, and it has no spaces: kind 3, on, position 2 gives
    // "rec_state(3,true,2)".
    void rec_state(int16_t kind, bool on, int16_t position) override {
        Record("rec_state(" + std::to_string(kind) + "," + (on ? "true" : "false") + "," + std::to_string(position) + ")");
    }
    bool SetUserinfo(const std::string& display_name, const std::string& account_name, int16_t seat_bit,
                     int16_t position, bool has_credit, uint8_t gender, const std::string& title,
                     const std::string& avatar_code) override {
        // `std::to_string` widens the `uint8_t` gender to an int, so 1 is written as "1" and not
        // as a raw character.
        Record("SetUserinfo(" + display_name + "," + account_name + "," + std::to_string(seat_bit) + "," +
               std::to_string(position) + "," + (has_credit ? "true" : "false") + "," + std::to_string(gender) + "," +
               title + "," + avatar_code + ")");
        return userinfo_answer;
    }
    void Ainit(const std::string& file) override { Record("Ainit(" + file + ")"); }
    void SetKeyDown(int16_t key_code) override { Record("SetKeyDown(" + std::to_string(key_code) + ")"); }
    void setbankstate(int16_t state) override { Record("setbankstate(" + std::to_string(state) + ")"); }
    void Rec_MSG(const WireMessage& message) override {
        // The text holds the name only; the bytes go to `received`, whose n-th entry belongs to
        // the n-th "Rec_MSG" in `calls`.
        Record("Rec_MSG");
        received.push_back(message);
    }
    int32_t CheckSendBuff() override {
        Record("CheckSendBuff");
        // Asking takes nothing off the queue: with two items it answers 2 until a GetSendBuff
        // brings it to 1.
        return static_cast<int32_t>(items.size());
    }
    void GetSendBuff(std::vector<uint8_t>&, std::string& text, std::vector<uint8_t>& message, int16_t& kind,
                     std::vector<int32_t>& layout, std::vector<int32_t>&) override {
        Record("GetSendBuff");
        // With nothing queued the call is still recorded, but the caller's arguments keep the
        // values they came with.
        if (items.empty()) return;
        // Copied before the pop, which destroys the front element.
        Item item = items.front();
        items.pop_front();
        kind = item.kind;
        text = item.text;
        message = item.message;
        layout = item.layout;
    }
    int32_t GetScoreInfo(std::array<std::string, 4>&, std::array<double, 4>& prizes, PrizeAwards&) override {
        Record("GetScoreInfo");
        // Only an answer of 1 writes a prize, and only the first; the names, the other prizes and
        // the awards stay as the caller passed them.
        if (score_answer == 1) prizes[0] = own_prize;
        return score_answer;
    }
    void InitShowNext(bool show) override { Record(std::string("InitShowNext(") + (show ? "true" : "false") + ")"); }
    void InitShowEnd() override { Record("InitShowEnd"); }
    bool Initdll(const std::string& user_name, const std::string& credential, const std::string& kind, uint64_t,
                 const std::string& product, int16_t display_mode, int16_t props_param) override {
        // The unnamed 64-bit argument is left out, so seven arguments give six values in the text.
        Record("Initdll(" + user_name + "," + credential + "," + kind + "," + product + "," +
               std::to_string(display_mode) + "," + std::to_string(props_param) + ")");
        return initdll_answer;
    }
    bool GetBaoInfo(BoxInfo& info) override {
        Record("GetBaoInfo");
        // Filled in even when the answer is false.
        info = box_info;
        return boxes_offered;
    }
    void ShowGif(int16_t which, bool show) override {
        Record("ShowGif(" + std::to_string(which) + "," + (show ? "true" : "false") + ")");
    }
    bool ShowBwVideo(int16_t position, bool show, int16_t reserved) override {
        Record("ShowBwVideo(" + std::to_string(position) + "," + (show ? "true" : "false") + "," +
               std::to_string(reserved) + ")");
        return video_answer;
    }
    void UpdataMyProp(bool value) override { Record(std::string("UpdataMyProp(") + (value ? "true" : "false") + ")"); }
    void FixBuffPos() override { Record("FixBuffPos"); }
    void ClearUser(int16_t position) override { Record("ClearUser(" + std::to_string(position) + ")"); }
    void InitExit(int16_t mode) override { Record("InitExit(" + std::to_string(mode) + ")"); }

    // Every call by name; `outlives` (when set) gets them too, for tests that see the plug-in
    // released.
    std::vector<std::string> calls;
    // Belongs to the test and must live longer than the plug-in, which writes to it on every call.
    std::vector<std::string>* outlives = nullptr;
    std::vector<WireMessage> received;
    std::deque<Item> items;
    int32_t score_answer = 0;
    bool userinfo_answer = true;
    bool initdll_answer = true;
    bool boxes_offered = false;
    bool video_answer = false;
    BoxInfo box_info;
    double own_prize = 0;
};

// Puts a fresh recording plug-in in place as the running plug-in.
inline RecordingPlugin& RunRecordingPlugin(GameState& state) {
    auto plugin = std::make_unique<RecordingPlugin>();
    // Taken before the move, after which `plugin` is null; the object itself stays at the same
    // address.
    RecordingPlugin& recording = *plugin;
    state.PropPluginObject = std::move(plugin);
    // Set directly, without a call to Initdll, so `calls` starts out empty.
    state.PropPluginState = PluginState::Running;
    return recording;
}

}  // namespace hovk::test
