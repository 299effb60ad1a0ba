// libFuzzer target over the path of a server message: a fresh client (virtual clock, offscreen
// view, recording sound and plug-in, no socket), playing or watching, takes the input as a
// sequence of 272-byte messages into its receive ring, and each goes through
// DecodeReceivedMessage and DispatchServerMessage as a heartbeat tick takes it. The end of the
// program and a run-time error are outcomes the client is built for (the loop restores the
// lobby window and ends); anything else that escapes, and every sanitizer report, is a finding.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "connection/Receiving.h"
#include "core/Client.h"
#include "core/Commands.h"
#include "core/Rings.h"
#include "dispatch/Dispatch.h"
#include "media/PictureResources.h"
#include "media/Sound.h"
#include "platform/Errors.h"
#include "platform/Platform.h"
#include "results/HandHistory.h"
#include "support/RecordingPlugin.h"
#include "table/TableLayout.h"

namespace {

using namespace hovk;

std::string& ScratchFolder() {
    static std::string folder;
    return folder;
}

// The table as start-up lays it out, without the connection: the handlers find their pictures,
// sounds and controls where they would in play, and the plug-in running.
void SetUpTable(Client& client) {
    GameState& state = client.state;
    state.ScaleX = state.ScaleY = 1.0f;
    BuildPictureTables(client);
    InitSoundFiles(client);
    LayoutTablePanels(client);
    LayoutTableIndicators(client);
    state.PropPluginObject = std::make_unique<test::RecordingPlugin>();
    state.PropPluginState = PluginState::Running;
}

// One tick's worth of the heartbeat's receive step for every whole message waiting. A player-
// left message held at the head of the ring while a hand's result is due keeps everything
// behind it waiting, as it would until the result has been shown.
void ReceiveAll(Client& client) {
    GameState& state = client.state;
    while (WholeMessageWaiting(state.ReceiveReadIndex, state.ReceiveWriteIndex)) {
        const int32_t start = state.ReceiveReadIndex;
        ReceivedMessage message = DecodeReceivedMessage(client);
        if (state.HandOver && message.Header().Command == CmdPlayerLeft) {
            state.ReceiveReadIndex = start;
            return;
        }
        DispatchServerMessage(client, message);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The lobby link and the history file live in a folder of the run's own.
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/hovk-dispatch-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    ScratchFolder() = pattern;
    const char* folder = pattern.c_str();
    setenv("XDG_RUNTIME_DIR", folder, 1);
    // A campaign starts a process for every job; none leaves its folder behind.
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(ScratchFolder(), ignored);
    });
    return 0;
}

// An input is played to a client at the table, or, when bytes are left past its last whole
// message, to one watching the table, whose deals, discards and claims take handlers of their
// own. One client an input rather than both keeps an input's cost to the play it holds: the
// fresh client's set-up is most of it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Flag watching = size % MessageSize != 0 ? True : False;
    Platform platform(std::make_unique<VirtualClock>(), 1);
    platform.program_folder = ScratchFolder();
    Client client(platform);
    // The hand history an input writes is its own: the next one starts without it, as a
    // crash found then replays alone.
    std::error_code ignored;
    std::filesystem::remove(HistoryFilePath(client), ignored);
    try {
        SetUpTable(client);
        client.state.SpectatorMode = watching;
        for (size_t at = 0; at + MessageSize <= size; at += MessageSize) {
            AppendToReceiveRing(client, std::vector<uint8_t>(data + at, data + at + MessageSize));
            ReceiveAll(client);
        }
    } catch (const ProgramEnd&) {
    } catch (const RuntimeError&) {
    }
    return 0;
}
