// Quick phrases end to end: the phrase window opened from the place bar and double clicked,
// with the table server checking every byte; and the staged tree, which holds the phrase file
// and every clip that speaks one of its phrases.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "XTableTest.h"
#include "platform/ProfileStrings.h"
#include "platform/Text.h"

namespace hovk {
namespace {

using namespace std::chrono_literals;
using testing::CaseScript;
using testing::CommandOutput;
using testing::ReadBytes;
using testing::WaitFor;
using testing::XTable;

namespace fs = std::filesystem;

// The two phrase lists as the voice pack's maker holds them, asked of the script itself so that
// the test keeps no copy of its own.
std::vector<std::vector<std::string>> VoicedPhraseLists() {
    const std::string program =
        "import importlib.util, sys\n"
        "sys.dont_write_bytecode = True\n"
        "spec = importlib.util.spec_from_file_location('voices', sys.argv[1])\n"
        "voices = importlib.util.module_from_spec(spec)\n"
        "spec.loader.exec_module(voices)\n"
        "for number, phrases in enumerate((voices.PHRASES_1, voices.PHRASES_2), 1):\n"
        "    for words, _ in phrases: print(number, words)\n";
    const auto out = CommandOutput(std::string(HOVK_PYTHON) + " -c \"" + program + "\" " + HOVK_ASSETS +
                                   "/sound/make-voices.py");
    std::vector<std::vector<std::string>> lists(2);
    if (!out) return lists;
    std::istringstream lines(*out);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() > 2 && (line[0] == '1' || line[0] == '2') && line[1] == ' ')
            lists[line[0] - '1'].push_back(line.substr(2));
    }
    return lists;
}

TEST(QuickPhrasesEndToEndTest, TheStagedTreeHoldsThePhraseFileAndEveryPhrasesClips) {
    const std::vector<std::vector<std::string>> lists = VoicedPhraseLists();
    const fs::path program_folder = fs::path(HOVK_CLIENT).parent_path();
    const std::string chat_ini = (program_folder / "chat.ini").string();
    ASSERT_TRUE(fs::is_regular_file(chat_ini));
    for (size_t list = 0; list < lists.size(); ++list) {
        const std::string section = "Phrase" + std::to_string(list + 1);
        SCOPED_TRACE(section);
        ASSERT_EQ(lists[list].size(), 10u) << "ten phrases a list";
        EXPECT_EQ(GetProfileString(chat_ini, section, "num"), "10");
        for (size_t n = 1; n <= lists[list].size(); ++n) {
            const std::string key = std::to_string(n);
            const std::string stored = GetProfileString(chat_ini, section, key);
            EXPECT_EQ(stored, Utf8ToGbk(lists[list][n - 1])) << "phrase " << key << " in GBK";
            EXPECT_EQ(GbkToUtf8(stored), lists[list][n - 1]) << "phrase " << key;
        }
        EXPECT_EQ(GetProfileString(chat_ini, section, std::to_string(lists[list].size() + 1)), "");
    }

    // Heard from another seat: 0010<n> for list 1 and 0020<n> for list 2; said by the own
    // player: a<n> for list 2. Every voice of the pack speaks every one.
    const fs::path voices = program_folder.parent_path() / "common" / "corvel";
    std::vector<std::string> missing;
    for (const char* group : {"00", "27"}) {
        for (const char* variant : {"10", "20", "30", "40"}) {
            for (const char* gender_and_style : {"02", "13"}) {
                const std::string voice = std::string("v") + group + variant + gender_and_style;
                for (size_t n = 1; n <= 10; ++n) {
                    const std::string number = std::to_string(n);
                    for (const std::string& clip : {voice + "0010" + number, voice + "0020" + number, voice + "a" + number}) {
                        const fs::path file = voices / (clip + ".wav");
                        std::error_code ec;
                        if (!fs::is_regular_file(file) || fs::file_size(file, ec) == 0) missing.push_back(clip);
                    }
                }
            }
        }
    }
    EXPECT_TRUE(missing.empty()) << missing.size() << " clips missing, the first " << missing.front();
}

// The place bar's phrase buttons and the left seat's portrait, in design pixels.
constexpr double Word1X = 640 + 57 / 2.0, Word1Y = 659 + 13 / 2.0;
constexpr double Word2X = Word1X, Word2Y = 675 + 13 / 2.0;
constexpr int LeftPortraitX = 7, LeftPortraitY = 15, PortraitWidth = 70, PortraitHeight = 62;
// The phrase window and its lists, in its own pixels, and the lists' back colour.
constexpr int PhraseWindowWidth = 319, PhraseWindowHeight = 180;
constexpr int ListLeft = 8, ListTop = 18, ListWidth = 305, ListHeight = 154;
constexpr int ListBack[3] = {192, 255, 255};

class QuickPhrasesOnTheTableTest : public testing::XTableTest {
protected:
    // Clicks `times` times in quick succession at a screen point.
    bool ClickScreen(int x, int y, int times) const {
        const std::string env = "DISPLAY=" + display_ + " ";
        const std::string to = std::to_string(x) + " " + std::to_string(y);
        // Stepped a pixel aside first: xdotool waits long on a move to where the pointer is.
        return CommandOutput(env + "xdotool mousemove " + std::to_string(x + 1) + " " + std::to_string(y) +
                             " mousemove --sync " + to + " click --repeat " + std::to_string(times) +
                             " --delay 80 1 2>&1")
            .has_value();
    }

    // The middle of each text row the phrase list shows, top to bottom, in screen pixels:
    // runs of screen lines that hold ink on the list's back colour.
    std::vector<int> ListRows(const XTable::Geometry& window) const {
        std::vector<int> rows;
        const auto shot = table_.GrabScreen(window.x + ListLeft, window.y + ListTop, ListWidth, ListHeight);
        if (!shot) return rows;
        int run_start = -1;
        for (int y = 0; y <= shot->height; ++y) {
            bool ink = false;
            for (int x = 0; y < shot->height && x < shot->width - 20 && !ink; ++x) {  // clear of a scroll bar
                const uint8_t* rgb = &shot->rgb[(static_cast<size_t>(y) * shot->width + x) * 3];
                int distance = 0;
                for (int c = 0; c < 3; ++c) distance += std::abs(rgb[c] - ListBack[c]);
                ink = distance > 150;
            }
            if (ink && run_start < 0) run_start = y;
            if (!ink && run_start >= 0) {
                rows.push_back(window.y + ListTop + (run_start + y) / 2);
                run_start = -1;
            }
        }
        return rows;
    }

    // The shown phrase window, found by its size: it has no caption of its own to look for.
    std::optional<XTable::Geometry> PhraseWindow() const {
        const std::string env = "DISPLAY=" + display_ + " ";
        const auto ids = CommandOutput(env + "xdotool search --onlyvisible --name '.*' 2>/dev/null");
        std::istringstream lines(ids.value_or(""));
        for (std::string id; std::getline(lines, id);) {
            const auto shell = CommandOutput(env + "xdotool getwindowgeometry --shell " + id);
            if (!shell) continue;
            const auto value = [&](const std::string& key) {
                const size_t at = shell->find(key + "=");
                return at == std::string::npos ? -1 : std::atoi(shell->c_str() + at + key.size() + 1);
            };
            if (value("WIDTH") == PhraseWindowWidth && value("HEIGHT") == PhraseWindowHeight)
                return XTable::Geometry{std::atol(id.c_str()), value("X"), value("Y"), PhraseWindowWidth, PhraseWindowHeight};
        }
        return std::nullopt;
    }

    // Opens the phrase window with a place-bar button; where it shows.
    std::optional<XTable::Geometry> OpenPhrases(double x, double y) {
        if (!table_.Click(x, y)) return std::nullopt;
        std::optional<XTable::Geometry> window;
        WaitFor([&] { return (window = PhraseWindow()).has_value(); }, 30s, 200ms);
        return window;
    }
    // Waits until the list shows at least `count` rows of text, none selected; their middles.
    std::vector<int> WaitForRows(const XTable::Geometry& window, size_t count) const {
        std::vector<int> rows;
        WaitFor([&] { return (rows = ListRows(window)).size() >= count; }, 30s, 100ms);
        return rows;
    }
    bool WaitUntilClosed() const {
        return WaitFor([&] { return !PhraseWindow(); }, 30s, 200ms);
    }
};

// The phrases go out as their list and number, with the line every client shows; the window
// opens over the lower part of the table and closes once a phrase is sent.
TEST_F(QuickPhrasesOnTheTableTest, DoubleClickedPhrasesGoOutPublicAndPrivate) {
    ASSERT_NO_FATAL_FAILURE(StartTable(CaseScript("chat-table.script"), {"LINES=chat-phrases.inc"}));
    const XTable::Geometry main_window = table_.MainWindow();
    // The left player's portrait comes with the last profile of the seating.
    ASSERT_TRUE(WaitForSomethingAt(LeftPortraitX, LeftPortraitY, PortraitWidth, PortraitHeight))
        << ReadBytes(folder_.File("record"));

    auto window = OpenPhrases(Word2X, Word2Y);
    ASSERT_TRUE(window) << "the voiced list never opened";
    EXPECT_NEAR(window->x, main_window.x + XTable::TableLeft + 0.3 * 1024, 2) << "over the table's lower part";
    EXPECT_NEAR(window->y, main_window.y + XTable::TableTop + 0.66 * 768, 2);
    // The rows keep their places; once one shows selected they are not looked for again.
    const std::vector<int> voiced_rows = WaitForRows(*window, 3);
    ASSERT_GE(voiced_rows.size(), 3u) << "the list shows no phrases";
    ASSERT_TRUE(ClickScreen(window->x + ListLeft + 40, voiced_rows[0], 2));
    ASSERT_TRUE(WaitUntilClosed()) << "a sent phrase closes the window";

    window = OpenPhrases(Word2X, Word2Y);
    ASSERT_TRUE(window);
    ASSERT_TRUE(ClickScreen(window->x + ListLeft + 40, voiced_rows[2], 2));
    ASSERT_TRUE(WaitUntilClosed());

    // To the left seat: its portrait starts a private line.
    ASSERT_TRUE(table_.Click(LeftPortraitX + PortraitWidth / 2.0, LeftPortraitY + PortraitHeight / 2.0));
    window = OpenPhrases(Word1X, Word1Y);
    ASSERT_TRUE(window) << "the first list never opened";
    const std::vector<int> rows = WaitForRows(*window, 1);
    ASSERT_FALSE(rows.empty());
    ASSERT_TRUE(ClickScreen(window->x + ListLeft + 40, rows[0], 2));
    ExpectScriptPassed(120s);
}

}  // namespace
}  // namespace hovk
