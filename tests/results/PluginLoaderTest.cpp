// Starting and stopping the lobby plug-in: the real test plug-in loaded from a temporary program
// folder, and the recording one where loading does not matter.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "results/PluginLoader.h"
#include "results/PropPluginControl.h"
#include "support/ClientTest.h"
#include "support/RecordingPlugin.h"

namespace hovk {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// A 2 x 1 GIF, the smallest picture a plug-in might hand over.
const std::vector<uint8_t> TinyGif = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x02, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00,
    0x00, 0xFF, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x0A, 0x00, 0x3B};

// Selects what Install puts at the plug-in's path: nothing, the real test plug-in, a library that
// lacks the factory, or a plain text file.
enum class Library { None, Plugin, NoFactory, Text };

// Gives each test its own temporary program folder and a logged-in player. The test plug-in finds
// its script through an environment variable and writes its calls to a log, so a test writes a
// script, starts or stops the plug-in, then reads the log back.
class PluginLoaderTest : public test::ClientTest {
protected:
    // The environment variable's value is built from folder_, so folder_ has to be constructed
    // first. The order of the member declarations decides that, not this list.
    PluginLoaderTest() : script_env_("HOVK_TEST_PLUGIN", folder_.File("script")) {
        platform_.program_folder = folder_.Path() + "/program";
        fs::create_directories(platform_.program_folder + "/plugin/tools");
        state().LoggedIn = True;
        state().UserName = "player1";
        state().LoginCredential = "demo-ticket";
        state().PropsParam = 7;
        // Leaves a script holding just the log line, so a test that never calls Script still gets
        // its calls recorded.
        Script({});
    }

    std::string PluginPath() const { return platform_.program_folder + "/" + PluginRelativePath; }

    // Call it once per test: copy_file fails when the target already exists.
    void Install(Library library) {
        switch (library) {
        case Library::None: break;
        case Library::Plugin: fs::copy_file(TEST_PLUGIN_FILE, PluginPath()); break;
        case Library::NoFactory: fs::copy_file(TEST_NO_FACTORY_FILE, PluginPath()); break;
        case Library::Text: testing::WriteBytes(PluginPath(), "not a library\n"); break;
        }
    }

    // The plug-in's script; every call goes to the log beside it.
    void Script(const Lines& lines) {
        // Opening the stream truncates the file, so each call replaces the previous script. The
        // log is a separate file and keeps what earlier starts wrote, which lets a test count
        // calls across two scripts.
        std::ofstream out(folder_.File("script"));
        out << "log " << folder_.File("log") << "\n";
        for (const std::string& line : lines) out << line << "\n";
    }

    // Splits the log into lines without their newlines. A plug-in that was never loaded leaves an
    // empty result.
    Lines Log() const {
        std::istringstream in(testing::ReadBytes(folder_.File("log")));
        Lines lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Matches whole lines, arguments included, so counting "InitExit(0)" does not pick up
    // "InitExit(1)".
    int Count(const std::string& line) const {
        Lines log = Log();
        return static_cast<int>(std::count(log.begin(), log.end(), line));
    }

    // Must stay above script_env_, which uses its path during construction and, as the later
    // member, is destroyed first.
    testing::TempFolder folder_;
    testing::ScopedEnv script_env_;
};

// One way a start can end: what is installed, the script lines, the state expected after the first
// attempt, and whether the plug-in object is still held then.
struct StartCase {
    const char* name;
    Library library;
    Lines script;
    PluginState state;
    bool object_kept;
};

// GoogleTest finds this by its name and prints the case name in failure messages instead of the
// struct's raw bytes.
void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class PluginStartTest : public PluginLoaderTest, public ::testing::WithParamInterface<StartCase> {};

// Each way a start can end, and that a second profile does what the first one left allowed.
TEST_P(PluginStartTest, EndsInItsStateAndRetriesOnlyFromIdle) {
    const StartCase& c = GetParam();
    Install(c.library);
    Script(c.script);
    MainWindow& main = client_.Main();
    // Hidden beforehand so that the later visibility check proves the start showed it, also when
    // the plug-in fails to load.
    main.Bank.SetVisible(false);
    ::testing::internal::CaptureStderr();
    const bool started = StartPropPlugin(client_);
    // The comparison relies on the order of the enum: Running and RunningWithBoxes rank above Off,
    // Unavailable does not.
    EXPECT_EQ(started, c.state > PluginState::Off);
    EXPECT_EQ(state().PropPluginState, c.state);
    EXPECT_EQ(state().PropPluginObject != nullptr, c.object_kept);
    EXPECT_TRUE(main.Bank.Visible());
    EXPECT_EQ(state().PluginPollOn != 0, c.state > PluginState::Off);

    // The dispatch starts only from 0; a failed creation or refused Initdll tries again.
    if (state().PropPluginState == PluginState::Off) StartPropPlugin(client_);
    // The capture spans both attempts, so the single line expected below also shows that the
    // second failure stayed silent.
    const std::string errors = ::testing::internal::GetCapturedStderr();
    // rfind with position 0 is a starts-with test. "create null" and "create throw" count as load
    // failures, while "initdll false" does not, because there the library and its factory worked.
    const bool load_failed = c.library == Library::Text || c.library == Library::NoFactory ||
                             (!c.script.empty() && c.script[0].rfind("create", 0) == 0);
    if (load_failed) {
        // The cause is still in place at the second attempt, so the state is Off again and a later
        // profile may try once more.
        EXPECT_EQ(state().PropPluginState, PluginState::Off);
        // One line, the first time only.
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_EQ(errors.rfind("hovk: plug-in: " + PluginPath() + ": ", 0), 0u) << errors;
    }
    // Only the Boxes case has the real plug-in and an empty script. It ends above Off, so the
    // second start above is skipped and the factory has run once.
    if (c.library == Library::Plugin && c.script.empty()) {
        EXPECT_EQ(Count("CreatePropPlugin(1)"), 1);
    }
}

// A refusal and a throw from Initdll end differently: "initdll false" drops the object and returns
// to Off, where a retry is allowed, while "throw Initdll" keeps the object and ends Unavailable,
// which is not retried.
INSTANTIATE_TEST_SUITE_P(
    Starts, PluginStartTest,
    ::testing::Values(StartCase{"NoFile", Library::None, {}, PluginState::Unavailable, false},
                      StartCase{"TextFile", Library::Text, {}, PluginState::Off, false},
                      StartCase{"NoFactory", Library::NoFactory, {}, PluginState::Off, false},
                      StartCase{"FactoryRefuses", Library::Plugin, {"create null"}, PluginState::Off, false},
                      StartCase{"FactoryThrows", Library::Plugin, {"create throw"}, PluginState::Off, false},
                      StartCase{"InitdllRefuses", Library::Plugin, {"initdll false"}, PluginState::Off, false},
                      StartCase{"InitdllThrows", Library::Plugin, {"throw Initdll"}, PluginState::Unavailable, true},
                      StartCase{"GetBaoInfoThrows", Library::Plugin, {"throw GetBaoInfo"}, PluginState::Unavailable,
                                true},
                      StartCase{"NoBoxes", Library::Plugin, {"baoinfo false"}, PluginState::Running, true},
                      StartCase{"Boxes", Library::Plugin, {}, PluginState::RunningWithBoxes, true}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return info.param.name; });

TEST_F(PluginLoaderTest, ARefusedInitdllReleasesThePluginAndTheNextProfileCreatesItAgain) {
    Install(Library::Plugin);
    Script({"initdll false"});
    EXPECT_FALSE(StartPropPlugin(client_));
    // The name, the credential and the final 7 come from the state the fixture set. "destroyed"
    // directly after the refused Initdll shows the object was released during the start itself.
    EXPECT_EQ(Log(), (Lines{"CreatePropPlugin(1)", "Initdll(player1,demo-ticket,DLL,0,newbwp,1,7)", "destroyed"}));
    Script({"initdll true"});
    EXPECT_TRUE(StartPropPlugin(client_));
    // The first creation is still in the log, so two means that the second start made a new
    // object.
    EXPECT_EQ(Count("CreatePropPlugin(1)"), 2);
    EXPECT_EQ(state().PropPluginState, PluginState::RunningWithBoxes);
}

TEST_F(PluginLoaderTest, TheSmallLayoutAsksForDisplayModeTwo) {
    Install(Library::Plugin);
    // Both scales are reduced, and the sixth Initdll argument becomes 2 where the other tests see
    // 1.
    state().ScaleX = state().ScaleY = 0.78125f;
    // A negative value has to reach the plug-in with its sign, as the last argument.
    state().PropsParam = -3;
    EXPECT_TRUE(StartPropPlugin(client_));
    EXPECT_EQ(Count("Initdll(player1,demo-ticket,DLL,0,newbwp,2,-3)"), 1);
}

TEST_F(PluginLoaderTest, WithoutALoginThePluginIsUnavailableAndNotLoaded) {
    // The library is really there, so the missing login is the one reason left for the start to
    // fail.
    Install(Library::Plugin);
    state().LoggedIn = False;
    EXPECT_FALSE(StartPropPlugin(client_));
    EXPECT_EQ(state().PropPluginState, PluginState::Unavailable);
    EXPECT_TRUE(Log().empty());
}

TEST_F(PluginLoaderTest, AFolderNamedLikeThePluginIsNoPlugin) {
    // Something exists at the path but it is a directory. It is treated like a missing file and
    // ends Unavailable, unlike the text file, which ends Off.
    fs::create_directories(PluginPath());
    EXPECT_FALSE(StartPropPlugin(client_));
    EXPECT_EQ(state().PropPluginState, PluginState::Unavailable);
}

TEST_F(PluginLoaderTest, TheBoxGeometryIsTakenCheckedAndTheBoxesWaitHidden) {
    Install(Library::Plugin);
    testing::WriteBytes(folder_.File("box.gif"), std::string(TinyGif.begin(), TinyGif.end()));
    // Starts with the PNG signature but holds no picture data. The start must still succeed and
    // just leave this picture empty.
    testing::WriteBytes(folder_.File("prize.png"), "\x89PNG\r\n\x1a\n broken");
    Script({"box 14 300 200", "open 512 384", "label 500 90", "box_size 60 -5", "prize_size -1 40", "seat 3 10 20",
            "timing 0 40000", "box_picture " + folder_.File("box.gif"), "prize_picture " + folder_.File("prize.png")});
    ASSERT_TRUE(StartPropPlugin(client_));
    const BoxInfo& info = state().PropBoxInfo;
    EXPECT_EQ(info.BoxPositions[14], (std::array<int32_t, 2>{300, 200}));
    EXPECT_EQ(info.BoxOpenPoint, (std::array<int32_t, 2>{512, 384}));
    EXPECT_EQ(info.PrizeLabelCentre, (std::array<int32_t, 2>{500, 90}));
    EXPECT_EQ(info.SeatPrizePoints[3], (std::array<int32_t, 2>{10, 20}));
    // Sizes are raised to at least 0: the scripted 60 and -5 become 60 and 0, and the prize size
    // -1 and 40 becomes 0 and 40.
    EXPECT_EQ(info.BoxSize, (std::array<int32_t, 2>{60, 0}));
    EXPECT_EQ(info.PrizePictureSize, (std::array<int32_t, 2>{0, 40}));
    // Timings are held within 1 to 32767, so the scripted 0 becomes 1 and 40000 becomes 32767.
    EXPECT_EQ(info.PrizeTiming, (std::array<int32_t, 2>{1, 32767}));
    ASSERT_TRUE(state().BoxPicture);
    EXPECT_EQ(state().BoxPicture->width, 2);
    EXPECT_FALSE(state().PrizePicture);

    MainWindow& main = client_.Main();
    // An upper bound of 14 means fifteen boxes, counted from 0. They exist after the start but
    // stay hidden and disabled until something shows them.
    EXPECT_EQ(main.ImgProp.UBound(), 14);
    for (int i = 0; i <= 14; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(main.ImgProp[i].Visible());
        EXPECT_FALSE(main.ImgProp[i].Enabled());
    }
}

TEST_F(PluginLoaderTest, WhatThePluginThrowsStaysInsideTheGuard) {
    Install(Library::Plugin);
    Script({"item 0 hello", "throw CheckSendBuff", "throw SetUserinfo", "throw GetScoreInfo", "throw InitExit",
            "throw ShowBwVideo"});
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(StartPropPlugin(client_));
    PropPlugin& plugin = *state().PropPluginObject;
    // The throw turns into a plain "nothing" answer: 0 here and from GetScoreInfo, false from
    // SetUserinfo and ShowBwVideo.
    EXPECT_EQ(plugin.CheckSendBuff(), 0);
    EXPECT_FALSE(plugin.SetUserinfo("a", "b", 1, 0, true, 1, "t", "c"));
    std::array<std::string, 4> texts;
    std::array<double, 4> prizes{};
    PrizeAwards awards;
    EXPECT_EQ(plugin.GetScoreInfo(texts, prizes, awards), 0);
    EXPECT_FALSE(plugin.ShowBwVideo(1, true, 0));
    StopPropPlugin(client_, PluginExit::TableLeft);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(state().PropPluginState, PluginState::Off);
    // The call reached the plug-in and was logged even though it threw, and the stop still went
    // through to Off.
    EXPECT_EQ(Count("InitExit(0)"), 1);
    // The first throw is told, the rest would flood a log that a poll writes to every 50 ms.
    EXPECT_EQ(errors, "hovk: plug-in: " + PluginPath() + ": CheckSendBuff threw\n");
}

TEST_F(PluginLoaderTest, TheProgramsEndReleasesThePluginThroughItsLibrary) {
    Install(Library::Plugin);
    ASSERT_TRUE(StartPropPlugin(client_));
    StopPropPlugin(client_, PluginExit::ProgramExit);
    // Stopping keeps the object, so it is this reset that runs the plug-in's destructor and adds
    // "destroyed" to the log.
    state().PropPluginObject.reset();
    const Lines log = Log();
    // Guards the index below: size() is unsigned, so subtracting 2 from a shorter log would wrap
    // around.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "InitExit(1)");
    EXPECT_EQ(log.back(), "destroyed");
}

TEST_F(PluginLoaderTest, AStoppedPluginStartsAgainWithTheSameObjectAndBoxes) {
    Install(Library::Plugin);
    ASSERT_TRUE(StartPropPlugin(client_));
    const PropPlugin* first = state().PropPluginObject.get();
    StopPropPlugin(client_, PluginExit::TableLeft);
    ASSERT_TRUE(StartPropPlugin(client_));
    // Leaving the table keeps the object, so the restart skips the factory and just calls Initdll
    // again: one creation, two Initdll lines.
    EXPECT_EQ(state().PropPluginObject.get(), first);
    EXPECT_EQ(state().PropPluginState, PluginState::RunningWithBoxes);
    EXPECT_EQ(Count("CreatePropPlugin(1)"), 1);
    EXPECT_EQ(Count("Initdll(player1,demo-ticket,DLL,0,newbwp,1,7)"), 2);
    EXPECT_EQ(client_.Main().ImgProp.UBound(), 14);
}

// The recording plug-in through the creation seam: a refused Initdll asks the source again.
TEST_F(PluginLoaderTest, TheSourceIsAskedAgainAfterARefusedInitdll) {
    // The lambda below supplies the plug-in, so the content does not matter, but a start with
    // nothing at this path ends Unavailable, as the NoFile case shows.
    testing::WriteBytes(PluginPath(), "");
    std::vector<std::string> calls;
    int created = 0;
    client_.plugin_source = [&](const std::string& path, std::string&) -> std::unique_ptr<PropPlugin> {
        EXPECT_EQ(path, PluginPath());
        auto plugin = std::make_unique<test::RecordingPlugin>();
        plugin->outlives = &calls;
        // The first creation compares 1 > 1 and refuses, the second 2 > 1 and accepts.
        plugin->initdll_answer = ++created > 1;
        return plugin;
    };
    EXPECT_FALSE(StartPropPlugin(client_));
    EXPECT_EQ(state().PropPluginObject, nullptr);
    EXPECT_TRUE(StartPropPlugin(client_));
    EXPECT_EQ(created, 2);
    EXPECT_EQ(state().PropPluginState, PluginState::Running);
}

// A state to stop from, and whether the plug-in is then told to exit and the table cleared.
struct StopCase {
    const char* name;
    PluginState state;
    bool exits;
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class PluginStopTest : public PluginLoaderTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(PluginStopTest, StopsOnlyARunningPluginAndClearsTheTable) {
    const StopCase& c = GetParam();
    test::RecordingPlugin& plugin = test::RunRecordingPlugin(state());
    MainWindow& main = client_.Main();
    // Begins at 1 because element 0 is already there; the loop adds the other fourteen boxes.
    for (int i = 1; i <= 14; ++i) main.ImgProp.Load(i);
    for (int i = 0; i <= 14; ++i) {
        main.ImgProp[i].SetVisible(true);
        main.ImgProp[i].SetEnabled(true);
    }
    main.LbProp.SetCaption("prize");
    main.LbProp.SetVisible(true);
    main.TimerProp.SetEnabled(true);
    // Set after the recording plug-in is in place, so the object exists in each case and only the
    // state decides what the stop does.
    state().PropPluginState = c.state;
    state().PluginPollOn = state().BoxCountdownOn = state().PrizeCountUpOn = True;

    StopPropPlugin(client_, PluginExit::TableLeft);

    EXPECT_EQ(plugin.calls, c.exits ? Lines{"InitExit(0)"} : Lines{});
    EXPECT_NE(state().PropPluginObject, nullptr);
    // From Unavailable or Off the stop changes nothing: the state stays and the label remains on
    // screen.
    if (!c.exits) {
        EXPECT_EQ(state().PropPluginState, c.state);
        EXPECT_TRUE(main.LbProp.Visible());
        return;
    }
    EXPECT_EQ(state().PropPluginState, PluginState::Off);
    EXPECT_FALSE(state().PluginPollOn);
    EXPECT_FALSE(state().BoxCountdownOn);
    EXPECT_FALSE(state().PrizeCountUpOn);
    EXPECT_FALSE(main.TimerProp.Enabled());
    // The boxes are hidden and disabled but not unloaded, so the next start finds them in place.
    EXPECT_EQ(main.ImgProp.UBound(), 14);
    for (int i = 0; i <= 14; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(main.ImgProp[i].Visible());
        EXPECT_FALSE(main.ImgProp[i].Enabled());
    }
    EXPECT_EQ(main.LbProp.Caption(), "");
    EXPECT_FALSE(main.LbProp.Visible());
}

INSTANTIATE_TEST_SUITE_P(States, PluginStopTest,
                         ::testing::Values(StopCase{"Unavailable", PluginState::Unavailable, false},
                                           StopCase{"Off", PluginState::Off, false},
                                           StopCase{"Running", PluginState::Running, true},
                                           StopCase{"RunningWithBoxes", PluginState::RunningWithBoxes, true}),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return info.param.name; });

}  // namespace
}  // namespace hovk
