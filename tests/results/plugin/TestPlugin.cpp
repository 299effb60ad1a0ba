// A plug-in library for the tests, built against the public plug-in header alone. The file named
// by HOVK_TEST_PLUGIN scripts it, a setting a line ("key values..."):
//   log <file>                   every call appended to <file>, a line each, with its arguments
//   log_times                    each log line begins with the steady clock's milliseconds and a blank
//   create null|throw            what CreatePropPlugin does instead of making the plug-in
//   initdll|baoinfo|userinfo true|false    the answers of Initdll, GetBaoInfo, SetUserinfo
//   throw <method>               the method throws (as many lines as methods)
//   box <i> <left> <top>, open <x> <y>, label <x> <y>, box_size <w> <h>, prize_size <w> <h>,
//   seat <s> <left> <top>, timing <ms> <steps>  the treasure-box geometry
//   box_picture <file>, prize_picture <file>   the pictures, as the files' bytes
//   score_after <n>              GetScoreInfo answers 1 from its n-th call on, else 0
//   prize <seat> <amount> <text>, award <row> <seat> <text>   what GetScoreInfo fills in
//   item <kind> <text>           an item queued for CheckSendBuff and GetSendBuff
//   item_layout <v>..., item_params <v>..., item_message <byte>...   for the last queued item
//   exit_waits_for <file>        InitExit returns only once <file> exists (a minute at most)
#include <chrono>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/PropPlugin.h"

namespace {

using hovk::BoxInfo;
using hovk::PrizeAwards;
using hovk::WireMessage;

std::string Bool(bool b) { return b ? "true" : "false"; }

std::vector<uint8_t> FileBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Item {
    int16_t kind = 0;
    std::string text;
    std::vector<int32_t> layout, params;
    std::vector<uint8_t> message;
};

struct Script {
    std::string log, create, exit_waits_for;
    bool log_times = false;
    bool initdll = true, baoinfo = true, userinfo = true;
    std::set<std::string> throws;
    BoxInfo info;
    int score_after = 0;
    std::array<std::string, 4> prize_texts;
    std::array<double, 4> prizes{};
    PrizeAwards awards;
    std::deque<Item> items;
};

template <class T>
std::vector<T> Rest(std::istringstream& in) {
    std::vector<T> values;
    for (long v; in >> v;) values.push_back(static_cast<T>(v));
    return values;
}

Script ReadScript() {
    Script script;
    const char* file = std::getenv("HOVK_TEST_PLUGIN");
    if (!file) return script;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        auto rest = [&] {
            std::string text;
            std::getline(words >> std::ws, text);
            return text;
        };
        int a = 0, b = 0, c = 0;
        if (key == "log") script.log = rest();
        else if (key == "log_times") script.log_times = true;
        else if (key == "exit_waits_for") script.exit_waits_for = rest();
        else if (key == "create") words >> script.create;
        else if (key == "initdll") script.initdll = rest() == "true";
        else if (key == "baoinfo") script.baoinfo = rest() == "true";
        else if (key == "userinfo") script.userinfo = rest() == "true";
        else if (key == "throw") script.throws.insert(rest());
        else if (key == "box" && words >> a >> b >> c && a >= 0 && a < 15) script.info.BoxPositions[a] = {b, c};
        else if (key == "open" && words >> a >> b) script.info.BoxOpenPoint = {a, b};
        else if (key == "label" && words >> a >> b) script.info.PrizeLabelCentre = {a, b};
        else if (key == "box_size" && words >> a >> b) script.info.BoxSize = {a, b};
        else if (key == "prize_size" && words >> a >> b) script.info.PrizePictureSize = {a, b};
        else if (key == "seat" && words >> a >> b >> c && a >= 0 && a < 4) script.info.SeatPrizePoints[a] = {b, c};
        else if (key == "timing" && words >> a >> b) script.info.PrizeTiming = {a, b};
        else if (key == "box_picture") script.info.BoxPicture = FileBytes(rest());
        else if (key == "prize_picture") script.info.PrizePicture = FileBytes(rest());
        else if (key == "score_after") words >> script.score_after;
        else if (key == "prize" && words >> a && a >= 0 && a < 4) {
            words >> script.prizes[a];
            script.prize_texts[a] = rest();
        } else if (key == "award" && words >> a >> b && a >= 0 && a < 2 && b >= 0 && b < 4)
            script.awards[a][b] = rest();
        else if (key == "item" && words >> a) script.items.push_back({static_cast<int16_t>(a), rest(), {}, {}, {}});
        else if (key == "item_layout" && !script.items.empty()) script.items.back().layout = Rest<int32_t>(words);
        else if (key == "item_params" && !script.items.empty()) script.items.back().params = Rest<int32_t>(words);
        else if (key == "item_message" && !script.items.empty()) script.items.back().message = Rest<uint8_t>(words);
    }
    return script;
}

// The steady clock is the one other processes read too, so a test can set the times of the calls
// against each other.
void LogLine(const Script& script, const std::string& line) {
    if (script.log.empty()) return;
    std::ofstream out(script.log, std::ios::app);
    if (script.log_times) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        out << std::chrono::duration_cast<std::chrono::milliseconds>(now).count() << " ";
    }
    out << line << "\n";
}

class TestPlugin final : public hovk::PropPlugin {
public:
    explicit TestPlugin(Script script) : s_(std::move(script)) {}
    ~TestPlugin() override { Log("destroyed"); }

    bool Initdll(const std::string& user_name, const std::string& credential, const std::string& kind,
                 uint64_t host_window, const std::string& product, int16_t display_mode,
                 int16_t props_param) override {
        Enter("Initdll(" + user_name + "," + credential + "," + kind + "," + (host_window ? "window" : "0") + "," +
              product + "," + std::to_string(display_mode) + "," + std::to_string(props_param) + ")");
        return s_.initdll;
    }
    bool GetBaoInfo(BoxInfo& info) override {
        Enter("GetBaoInfo");
        info = s_.info;
        return s_.baoinfo;
    }
    void InitExit(int16_t mode) override {
        Enter("InitExit(" + std::to_string(mode) + ")");
        // A plug-in slow to stop: the program waits on it, its loop still.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!s_.exit_waits_for.empty() && !std::ifstream(s_.exit_waits_for) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    int32_t CheckSendBuff() override {
        Enter("CheckSendBuff");
        return static_cast<int32_t>(s_.items.size());
    }
    void GetSendBuff(std::vector<uint8_t>&, std::string& text, std::vector<uint8_t>& message, int16_t& kind,
                     std::vector<int32_t>& layout, std::vector<int32_t>& params) override {
        Enter("GetSendBuff");
        if (s_.items.empty()) return;
        Item item = std::move(s_.items.front());
        s_.items.pop_front();
        kind = item.kind;
        text = item.text;
        layout = item.layout;
        params = item.params;
        if (!item.message.empty()) message = item.message;
    }
    int32_t GetScoreInfo(std::array<std::string, 4>& prize_texts, std::array<double, 4>& prizes,
                         PrizeAwards& awards) override {
        Enter("GetScoreInfo");
        if (++score_calls_ < s_.score_after) return 0;
        prize_texts = s_.prize_texts;
        prizes = s_.prizes;
        awards = s_.awards;
        return 1;
    }
    void InitShowEnd() override { Enter("InitShowEnd"); }
    void InitShowNext(bool next) override { Enter("InitShowNext(" + Bool(next) + ")"); }
    void ShowGif(int16_t which, bool show) override {
        Enter("ShowGif(" + std::to_string(which) + "," + Bool(show) + ")");
    }
    void Rec_MSG(const WireMessage& message) override {
        Enter("Rec_MSG(" + std::to_string(message[3]) + ")");
    }
    bool SetUserinfo(const std::string& display_name, const std::string& account_name, int16_t seat_bit,
                     int16_t position, bool has_credit, uint8_t gender, const std::string& title,
                     const std::string& avatar_code) override {
        Enter("SetUserinfo(" + display_name + "," + account_name + "," + std::to_string(seat_bit) + "," +
              std::to_string(position) + "," + Bool(has_credit) + "," + std::to_string(gender) + "," + title + "," +
              avatar_code + ")");
        return s_.userinfo;
    }
    void ClearUser(int16_t position) override { Enter("ClearUser(" + std::to_string(position) + ")"); }
    void Ainit(const std::string& file) override { Enter("Ainit(" + file + ")"); }
    void rec_state(int16_t kind, bool on, int16_t position) override {
        Enter("rec_state(" + std::to_string(kind) + "," + Bool(on) + "," + std::to_string(position) + ")");
    }
    void SetKeyDown(int16_t key_code) override { Enter("SetKeyDown(" + std::to_string(key_code) + ")"); }
    void setbankstate(int16_t state) override { Enter("setbankstate(" + std::to_string(state) + ")"); }
    bool ShowBwVideo(int16_t position, bool show, int16_t reserved) override {
        Enter("ShowBwVideo(" + std::to_string(position) + "," + Bool(show) + "," + std::to_string(reserved) + ")");
        return true;
    }
    void UpdataMyProp(bool value) override { Enter("UpdataMyProp(" + Bool(value) + ")"); }
    void FixBuffPos() override { Enter("FixBuffPos"); }

    void Log(const std::string& line) const { LogLine(s_, line); }

private:
    // Logs the call, then throws when the script says this method throws.
    void Enter(const std::string& call) {
        Log(call);
        const std::string name = call.substr(0, call.find('('));
        if (s_.throws.count(name)) throw std::runtime_error(name + " was told to throw");
    }

    Script s_;
    int score_calls_ = 0;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) hovk::PropPlugin* CreatePropPlugin(uint32_t interface_version) {
    Script script = ReadScript();
    const std::string create = script.create;
    LogLine(script, "CreatePropPlugin(" + std::to_string(interface_version) + ")");
    if (create == "throw") throw std::runtime_error("the factory was told to throw");
    if (create == "null" || interface_version != hovk::PropPluginInterfaceVersion) return nullptr;
    return new TestPlugin(std::move(script));
}

extern "C" __attribute__((visibility("default"))) void DestroyPropPlugin(hovk::PropPlugin* plugin) {
    delete plugin;
}
