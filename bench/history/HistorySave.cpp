// The end of a hand's save into the history file, with 10, 1,000 and 10,000 hands before it:
// one read of the file and one durable write, in a folder on the disk the program runs from.
//   new hand:   the save at the end of every hand; its section is appended. 10,000 hands
//               (some 30 MiB) lie over the file's cap, so that save sets the file aside whole
//               and begins a new one.
//   hand again: a hand number the file holds already, rewritten in place through a temporary
//               file; only a hand saved twice takes this way.
// The file is put back as it was before each save, outside the time measured.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "core/Client.h"
#include "platform/Platform.h"
#include "results/HandHistory.h"
#include "support/HandHistoryFiles.h"
#include "support/TempFolder.h"

namespace hovk {
namespace {

namespace fs = std::filesystem;

// A client whose program folder is a fresh folder beside the build, on the same disk, with
// the result window of a won hand, and a history of `hands` such hands kept aside to copy.
class HistoryRig {
public:
    explicit HistoryRig(int hands) : platform_(std::make_unique<VirtualClock>(), 1), client_(platform_) {
        platform_.program_folder = folder_.Path();
        testing::FillResultWindowAsAWonHand(client_);
        SaveRoundHistory(client_, 1);
        const std::string one_hand = testing::ReadBytes(HistoryFilePath(client_));
        testing::WriteBytes(Pristine(), testing::HistoryOfHands(one_hand, hands));
        Restore();
    }

    // The history as it was before the save measured, and nothing set aside.
    void Restore() {
        std::error_code ec;
        fs::remove(HistoryFilePath(client_) + ".1", ec);
        fs::copy_file(Pristine(), HistoryFilePath(client_), fs::copy_options::overwrite_existing);
    }
    uintmax_t FileBytes() const { return fs::file_size(Pristine()); }
    Client& client() { return client_; }

private:
    std::string Pristine() const { return folder_.File("pristine.bw"); }

    testing::TempFolder folder_;
    Platform platform_;
    Client client_;
};

// The line that says a file over the cap is set aside, once a save, is not shown while it lives.
class QuietStandardError {
public:
    QuietStandardError() : standard_error_(::dup(STDERR_FILENO)), nowhere_(::open("/dev/null", O_WRONLY)) {
        ::dup2(nowhere_, STDERR_FILENO);
    }
    ~QuietStandardError() {
        ::dup2(standard_error_, STDERR_FILENO);
        ::close(standard_error_);
        ::close(nowhere_);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int standard_error_;
    int nowhere_;
};

void SaveHand(benchmark::State& state, bool new_hand) {
    const int hands = static_cast<int>(state.range(0));
    HistoryRig rig(hands);
    const int16_t hand = static_cast<int16_t>(new_hand ? hands + 1 : hands / 2 + 1);
    const QuietStandardError quiet;
    for (auto _ : state) {
        state.PauseTiming();
        rig.Restore();
        state.ResumeTiming();
        SaveRoundHistory(rig.client(), hand);
    }
    state.counters["file_KiB"] = static_cast<double>(rig.FileBytes()) / 1024;
}

void BM_SaveNewHand(benchmark::State& state) { SaveHand(state, true); }
void BM_SaveHandAgain(benchmark::State& state) { SaveHand(state, false); }

// A session at the table: the history has `hands` hands when the first of the session's hands is
// saved (not measured), and each iteration saves the session's next hand after it, as the end of
// every later hand does.
void BM_SaveNextHandAtTheTable(benchmark::State& state) {
    const int hands = static_cast<int>(state.range(0));
    HistoryRig rig(hands);
    const QuietStandardError quiet;
    int hand = hands + 1;
    SaveRoundHistory(rig.client(), static_cast<int16_t>(hand));
    for (auto _ : state) SaveRoundHistory(rig.client(), static_cast<int16_t>(++hand));
    state.counters["file_KiB"] = static_cast<double>(rig.FileBytes()) / 1024;
}

BENCHMARK(BM_SaveNewHand)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_SaveHandAgain)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_SaveNextHandAtTheTable)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
}  // namespace hovk

int main(int argc, char** argv) {
    // The folders go beside this program, on a disk as the client's own folder is, rather than
    // in a temporary file system whose syncs cost nothing.
    if (!std::getenv("TMPDIR")) ::setenv("TMPDIR", hovk::ExecutableFolder().c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
