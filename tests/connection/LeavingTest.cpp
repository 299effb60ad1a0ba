// Leaving the table: the leave message, the wait before the socket closes, the reset of the
// table and the connection, and shutting the client down.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "chat/ChatWindows.h"
#include "chat/SpeakBox.h"
#include "connection/Reconnect.h"
#include "core/Commands.h"
#include "media/VosSet.h"
#include "platform/SoundDevice.h"
#include "results/HandHistory.h"
#include "results/ResultWindows.h"
#include "shell/Leaving.h"
#include "support/ClientTest.h"
#include "support/HostileFiles.h"
#include "support/RecordingPlugin.h"

namespace hovk {
namespace {

using test::LoopbackPeer;

class LeavingTest : public test::ClientTest {};

// Runs the leave twice on one client, first after a normal LogIn and then after ConnectDirectly
// with Reconnected set. The platform clock is read on both sides of LeaveTable, so the wait itself
// is measured: from 400 to below 500 ms on the normal pass, from 800 to below 900 ms on the
// reconnected one.
TEST_F(LeavingTest, LeaveSendsOneBareMessageThenWaitsBeforeTheSocketCloses) {
    for (Flag reconnected : {False, True}) {
        SCOPED_TRACE(reconnected);
        LoopbackPeer server;
        if (reconnected) {
            // The first pass has already logged this client in, so the second pass drops that
            // session and points ServerPort at the new peer before connecting.
            CloseSession(client_);
            state().ServerPort = static_cast<uint16_t>(server.Port());
            ConnectDirectly(client_);
            ASSERT_TRUE(server.Accept());
            Advance(200);
            // Takes the message sent on connecting off the peer's queue, so that the read after
            // LeaveTable gets the leave message and not an earlier one.
            server.ReceiveMessage();
        } else {
            LogIn(server);
        }
        // Set after both ways of connecting, so that LeaveTable sees exactly the flag this pass is
        // about.
        state().Reconnected = reconnected;
        state().SeatHands[0].SeatBit = 8;
        // The expected message is zero except at indexes 3 and 6, where index 6 repeats the
        // SeatBit of 8. With a nonzero stamp here, a leave message that carried the stamp as well
        // would not compare equal.
        state().SessionStamp = {5, 6};
        const int64_t before = platform_.clock().NowMs();
        LeaveTable(client_);
        const int64_t waited = platform_.clock().NowMs() - before;
        EXPECT_GE(waited, reconnected ? 800 : 400);
        EXPECT_LT(waited, reconnected ? 900 : 500);
        WireMessage leave{};
        leave[3] = CmdTableState;
        leave[6] = 8;
        EXPECT_EQ(server.ReceiveMessage(), leave);
        EXPECT_TRUE(server.Quiet()) << "exactly one message, and the socket still open";
        EXPECT_FALSE(main().TimerBong.Enabled());
        EXPECT_EQ(state().SeatHands[0].AccountName, "");
        EXPECT_EQ(state().ReconnectAllowed, False);
        // LeaveTable waits but leaves the socket open; the peer sees the close only once
        // CloseSession runs.
        CloseSession(client_);
        EXPECT_TRUE(server.ClosedByClient());
    }
}

TEST_F(LeavingTest, LeaveWhileNotConnectedSendsNothing) {
    Start(DirectLine(test::RefusingPort()));
    Advance(100);
    // Starts out True so that the check below shows LeaveTable clearing it even without a
    // connection.
    state().ReconnectAllowed = True;
    LeaveTable(client_);
    EXPECT_EQ(state().ReconnectAllowed, False);
    EXPECT_FALSE(state().LoginPending);
}

// Gives the table, the windows, the plugin and the history file visible contents, then closes the
// session twice with the same checks. The second round starts from the state the first left, so it
// covers a close with nothing left to reset.
TEST_F(LeavingTest, CloseSessionResetsTheTableAndIsHarmlessTwice) {
    LoopbackPeer server;
    LogIn(server);
    auto plugin = std::make_unique<test::RecordingPlugin>();
    // Taken before ownership moves to PropPluginObject. The count after the loop reads through
    // this reference, so it relies on CloseSession stopping the plugin without destroying it.
    test::RecordingPlugin& recorded = *plugin;
    state().PropPluginObject = std::move(plugin);
    state().PropPluginState = PluginState::RunningWithBoxes;
    state().HandInProgress = True;
    state().SeatHands[1].SeatBit = 2;
    state().SeatHands[1].AccountName = "bob";
    state().PlayerProfiles[1].DisplayName = "Bob";
    state().PlayerProfiles[1].Coins = 500;
    state().PlayerProfiles[1].AccountName = "bob";
    state().PlayerProfiles[1].VoiceGroup = "27";
    state().SeatWealthRates = {3, 2, 0, 0};
    main().Nid[1].SetCaption("Bob");
    Score(client_).State(5).AddItem("+100");
    Score(client_).Show();
    Hero(client_).Num.AddItem("1");
    Talk(client_).Text1.AddItem("hello");
    CreateSpeakBox(client_, 2);
    const std::string history = platform_.program_folder + "/info.bw";
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before CloseSession looks for it.
    std::ofstream(history) << "[juNum:]\n";

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        CloseSession(client_);
        EXPECT_EQ(main().Winsock1.State(), SocketState::Closed);
        EXPECT_EQ(state().HandInProgress, False);
        EXPECT_EQ(state().BarButtonDisabled[BarStart], True);
        EXPECT_EQ(state().StartNotPressed, True);
        EXPECT_EQ(main().WindowState(), WindowState::Minimized);
        EXPECT_EQ(state().SeatHands[1].SeatBit, 0);
        EXPECT_EQ(state().SeatHands[1].AccountName, "");
        EXPECT_EQ(state().PlayerProfiles[1].DisplayName, "");
        EXPECT_EQ(state().PlayerProfiles[1].Coins, 0);
        // The account name stood in two places: the seat's copy is emptied, while the profile's
        // copy survives along with the voice group.
        EXPECT_EQ(state().PlayerProfiles[1].AccountName, "bob") << "kept";
        EXPECT_EQ(state().PlayerProfiles[1].VoiceGroup, "27") << "kept";
        EXPECT_EQ(main().Nid[1].Caption(), "");
        EXPECT_EQ(Score(client_).State(5).ListCount(), 0);
        EXPECT_FALSE(Score(client_).Visible());
        EXPECT_EQ(Hero(client_).Num.ListCount(), 0);
        EXPECT_EQ(Talk(client_).Text1.ListCount(), 0);
        EXPECT_EQ(client_.forms.FindByCaption("speakbox"), nullptr);
        EXPECT_FALSE(std::filesystem::exists(history));
        EXPECT_EQ(state().SeatWealthRates, (std::array<int32_t, 4>{}));
        EXPECT_EQ(main().lbwealth.Caption(), "0");
        EXPECT_EQ(state().PropPluginState, PluginState::Off);
    }
    // Counted over both rounds: the first sends InitExit(0) and leaves the state Off, and the
    // second must not send it again.
    EXPECT_EQ(std::count(recorded.calls.begin(), recorded.calls.end(), "InitExit(0)"), 1) << "stopped once";
}

// Leaving deletes the history and nothing else: whatever else stands under its name stays, and
// a history that cannot be deleted (a read-only folder) stays whole, with the reason said.
TEST_F(LeavingTest, LeavingDeletesTheHistoryOnlyAndSaysWhenItCannot) {
    testing::TempFolder program;
    platform_.program_folder = program.Path();
    Start(DirectLine(test::RefusingPort()));
    const std::string path = HistoryFilePath(client_);
    const std::string history = "[juNum:1]\r\nname( 0 )=a\r\n[juNum:2]\r\nname( 0 )=b\r\n";

    // Deleted means gone without a message, LeftAlone means still there without a message, and
    // Stays means the bytes are unchanged and the reason is on stderr.
    enum class Outcome { Deleted, LeftAlone, Stays };
    struct Row {
        testing::HostileFile file;
        Outcome outcome;
        bool read_only_folder = false;
    };
    const auto write_history = [&history](const std::string& p) { testing::WriteBytes(p, history); };
    std::vector<Row> rows = {{{"a history in a read-only folder", testing::HostileKind::Junk, write_history}, Outcome::Stays, true}};
    for (const testing::HostileFile& file : testing::HostileFiles()) {
        // Sparse and Junk are expected to be deleted whatever they contain; entries of the other
        // kinds must survive the leave.
        const bool regular = file.kind == testing::HostileKind::Sparse || file.kind == testing::HostileKind::Junk;
        rows.push_back({file, regular ? Outcome::Deleted : Outcome::LeftAlone});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file.name);
        // The previous row may have left its entry under this name, possibly one that a plain
        // remove could not take, so the path is freed before the next is made.
        std::filesystem::remove_all(path);
        row.file.make(path);
        std::optional<testing::ReadOnlyFolder> read_only;
        if (row.read_only_folder) {
            // Deleting a file needs write permission on its folder, not on the file, so the lock
            // makes the delete fail while the history stays readable. It comes after make, which
            // has to write there. Permission bits do not bind root, hence the check of Holds().
            read_only.emplace(program.Path());
            ASSERT_TRUE(read_only->Holds());
        }
        ::testing::internal::CaptureStderr();
        CloseSession(client_);
        const std::string said = ::testing::internal::GetCapturedStderr();
        // Unlocks the folder as soon as the close is done; the next row's remove_all needs it
        // writable.
        read_only.reset();
        switch (row.outcome) {
            case Outcome::Deleted:
                EXPECT_EQ(said, "");
                EXPECT_FALSE(std::filesystem::exists(path));
                break;
            case Outcome::LeftAlone:
                EXPECT_EQ(said, "");
                EXPECT_TRUE(testing::StillThere(row.file, path));
                break;
            case Outcome::Stays:
                EXPECT_EQ(said, "hovk: the hand history " + path + " cannot be deleted: Permission denied\n");
                EXPECT_EQ(testing::ReadBytes(path), history);
                break;
        }
    }
}

// A history that a leave could not delete is the last login's: the next login of the run neither
// writes its hands into it, each said once, nor deletes it at its own leave. Once it is gone, the
// login after that begins a history of its own.
TEST_F(LeavingTest, AHistoryALeaveCouldNotDeleteIsNotTheNextLoginsToWriteInto) {
    testing::TempFolder program;
    platform_.program_folder = program.Path();
    Start(DirectLine(test::RefusingPort()));
    const std::string path = HistoryFilePath(client_);
    // Saves a single line, such as "hand 2", as the given hand and returns what was said on
    // stderr; an empty result means no complaint. The capture is opened and read inside the lambda
    // because GoogleTest allows only one stderr capture at a time.
    const auto save = [this](int16_t hand) {
        Score(client_).State(0).Clear();
        Score(client_).State(0).AddItem("hand " + std::to_string(hand));
        ::testing::internal::CaptureStderr();
        SaveRoundHistory(client_, hand);
        return ::testing::internal::GetCapturedStderr();
    };
    ASSERT_EQ(save(1), "");
    ASSERT_EQ(save(2), "");
    const std::string history = testing::ReadBytes(path);
    {
        // The lock lasts only for this block. Later refusals therefore come from the client
        // remembering the failed delete, not from the folder.
        testing::ReadOnlyFolder read_only(program.Path());
        ASSERT_TRUE(read_only.Holds());
        ::testing::internal::CaptureStderr();
        CloseSession(client_);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "hovk: the hand history " + path + " cannot be deleted: Permission denied\n");
    }

    // The next login, in a folder that takes files again.
    for (int16_t hand : {1, 2, 3})
        EXPECT_EQ(save(hand), "hovk: hand " + std::to_string(hand) + " is not saved in the history: " + path +
                                  " was left by the last login and could not be deleted: Permission denied\n");
    // The last save left a line in this list, so it is emptied first; a count of 0 then shows that
    // LoadRoundHistory added nothing.
    Score(client_).State(0).Clear();
    LoadRoundHistory(client_, 1);
    EXPECT_EQ(Score(client_).State(0).ListCount(), 0) << "the last login's hand 1 is not this login's";
    ::testing::internal::CaptureStderr();
    CloseSession(client_);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // The folder is writable by now, so the unchanged bytes show that this leave passed over the
    // old history by choice.
    EXPECT_EQ(testing::ReadBytes(path), history);

    // Removed by hand: the leave after that finds it gone, and the next login's history is its own.
    std::filesystem::remove(path);
    // Removing the file is not enough by itself: saving stays refused until the next CloseSession.
    EXPECT_NE(save(1), "");
    CloseSession(client_);
    EXPECT_EQ(save(1), "");
    // Hand 1 stands at offset 0, so the file was begun afresh.
    EXPECT_EQ(testing::ReadBytes(path).find("[juNum:1]\r\n"), 0u);
    CloseSession(client_);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Closing the main window ends in a ProgramEnd exception, after the plugin has been stopped with
// InitExit(1), where CloseSession uses InitExit(0), and released.
TEST_F(LeavingTest, ClosingTheMainWindowShutsDownAndEndsTheProgram) {
    LoopbackPeer server;
    LogIn(server);
    std::vector<std::string> calls;
    auto plugin = std::make_unique<test::RecordingPlugin>();
    // Shutdown releases the plugin, so its calls are read from a vector owned by the test.
    plugin->outlives = &calls;
    state().PropPluginObject = std::move(plugin);
    state().PropPluginState = PluginState::Running;
    Talk(client_).Show();
    CreateSpeakBox(client_, 1);
    bool cancel = false;
    EXPECT_THROW(main().OnQueryUnload(cancel), ProgramEnd);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "InitExit(1)");
    EXPECT_EQ(state().PropPluginObject, nullptr);
    EXPECT_EQ(state().PropPluginState, PluginState::Off);
    EXPECT_TRUE(client_.forms.All().empty()) << "every window unloaded";
    // The lobby's messages no longer reach the table code.
    lobby_.Post("hovk", 1125);
    // The predicate never holds, so nothing ends the delivery early and a late 1024 has time to
    // reach the lobby.
    Deliver([] { return false; }, 50);
    EXPECT_TRUE(std::find(lobby_.messages.begin(), lobby_.messages.end(), 1024u) == lobby_.messages.end());
}

TEST_F(LeavingTest, ShutDownStopsTheSoundThenUnloadsTheWindowsInItsOwnOrder) {
    LoopbackPeer server;
    LogIn(server);
    auto& device = static_cast<RecordingSoundDevice&>(platform_.sound());
    const std::string wave = runtime_.Path() + "/music.wav";
    std::ofstream(wave) << "RIFF";
    ASSERT_TRUE(device.Load(SoundChannel::Shared, wave));
    ASSERT_TRUE(device.Play(SoundChannel::Shared, true));
    state().SoundOn = True;

    std::vector<std::string> unloaded;
    // Hooks a window so that its unload adds its name to the list, with a suffix if the shared
    // channel is still playing. "Hero while the sound plays" would not match "Hero", so one
    // comparison checks both the order and the silence. The name is copied because the hook runs
    // while the form is going away.
    auto record = [&](Form& form) {
        const std::string name = form.Name();
        form.OnUnload = [&unloaded, &device, name] {
            unloaded.push_back(name + (device.State(SoundChannel::Shared).playing ? " while the sound plays" : ""));
        };
    };
    // Loaded in another order than the one they are unloaded in.
    record(Talk(client_));
    record(VosSetWindow(client_));
    record(Score(client_));
    // The window has to be loaded first, since the result of Find is dereferenced at once.
    LoadReconnectWindow(client_);
    record(*client_.forms.Find<ReconnectForm>());
    record(huifu(client_));
    record(Hero(client_));
    bool cancel = false;
    EXPECT_THROW(main().OnQueryUnload(cancel), ProgramEnd);
    // Talk was loaded first but is unloaded fifth, and frmReconnect, loaded fourth, goes first, so
    // load order cannot produce this list.
    EXPECT_EQ(unloaded, (std::vector<std::string>{"frmReconnect", "Hero", "huifu", "Score", "Talk", "VosSet"}));
}

}  // namespace
}  // namespace hovk
