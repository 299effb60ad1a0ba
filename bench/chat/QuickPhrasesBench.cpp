// The quick phrases with long lists: chat.ini beside the program with 10 phrases a list (as
// staged), 100 and 32767 (the most a count can name), on virtual time and the offscreen view.
// The first press of a place-bar button pays for both figures, the first phrase a peer sends
// for the load alone.
//   load:       the phrase window loaded and both lists read from the file;
//   first show: the voiced list's button pressed with the window loaded but never shown, to
//               the window shown and painted with its list laid out.
// The floor does what the first show must with Qt alone: a window of two list boxes given the
// same phrases, one of them shown and painted. Each first show ends in a line with `ratio X.XX`,
// the client's time over the floor's.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>
#include <QStringList>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chat/ChatWindows.h"
#include "chat/QuickPhrases.h"
#include "core/Client.h"
#include "platform/Platform.h"
#include "platform/QtSupport.h"
#include "platform/QtView.h"
#include "platform/Text.h"
#include "support/TempFolder.h"

namespace hovk {
namespace {

// Phrases of the length players write, numbered so that no two are alike.
std::vector<std::string> Phrases(int count) {
    std::vector<std::string> phrases;
    for (int k = 1; k <= count; ++k) phrases.push_back("第" + std::to_string(k) + "句：大家好，很高兴见到各位");
    return phrases;
}

// A client whose program folder holds a chat.ini of `count` phrases in each list.
class PhraseRig {
public:
    explicit PhraseRig(int count) : platform_(std::make_unique<VirtualClock>(), 1), client_(platform_) {
        platform_.program_folder = folder_.Path();
        std::string file;
        for (const char* section : {"Phrase1", "Phrase2"}) {
            file += std::string("[") + section + "]\r\nnum=" + std::to_string(count) + "\r\n";
            int k = 0;
            for (const std::string& phrase : Phrases(count)) file += std::to_string(++k) + "=" + phrase + "\r\n";
        }
        testing::WriteBytes(QuickPhraseFilePath(client_), Utf8ToGbk(file));
    }
    Client& client() { return client_; }

private:
    testing::TempFolder folder_;
    Platform platform_;
    Client client_;
};

void Load(benchmark::State& state) {
    PhraseRig rig(static_cast<int>(state.range(0)));
    Client& client = rig.client();
    for (auto _ : state) {
        state.PauseTiming();
        client.forms.Unload<HuifuForm>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(&huifu(client));
    }
}

void ClientFirstShow(benchmark::State& state) {
    PhraseRig rig(static_cast<int>(state.range(0)));
    Client& client = rig.client();
    QtView view(client.forms);
    for (auto _ : state) {
        state.PauseTiming();
        client.forms.Unload<HuifuForm>();
        huifu(client);
        view.Sync();
        state.ResumeTiming();
        MainForm::imgword2_Click(client);
        view.Sync();
        QWidget* window = view.WindowOf(huifu(client));
        if (!window) {
            state.SkipWithError("the phrase window did not show");
            break;
        }
        window->repaint();
    }
}

// Two list boxes of the phrase window's size, font and colour, both given the phrases, the
// second shown. Their rows are one line each, which Qt is told, as for any long list.
void FloorFirstShow(benchmark::State& state) {
    const std::vector<std::string> phrases = Phrases(static_cast<int>(state.range(0)));
    FontSpec font_spec;
    font_spec.size = 14.25f;
    const QFont font = ToQFont(font_spec);
    for (auto _ : state) {
        QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
        window.resize(319, 180);
        for (int i = 0; i < 2; ++i) {
            auto* list = new QListWidget(&window);
            list->setGeometry(8, 18, 305, 154);
            list->setFont(font);
            QPalette palette = list->palette();
            palette.setColor(QPalette::Base, QColor(192, 255, 255));
            list->setPalette(palette);
            list->setUniformItemSizes(true);
            QStringList items;
            items.reserve(static_cast<qsizetype>(phrases.size()));
            for (const std::string& phrase : phrases) items.append(ToQString(phrase));
            list->addItems(items);
            list->setVisible(i == 1);
        }
        window.show();
        window.repaint();
    }
}

// Collects the mean real time of each run, so that each first show is set beside the floor's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred)
                seconds_[run.benchmark_name()] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }

    void PrintRatios() const {
        std::printf("\n");
        for (const auto& [name, client] : seconds_) {
            if (name.rfind("client/first show/", 0) != 0) continue;
            const std::string phrases = name.substr(std::string("client/first show/").size());
            const auto floor = seconds_.find("floor/first show/" + phrases);
            if (floor == seconds_.end()) continue;
            std::printf("first show, %s phrases a list: client %.2f ms, floor %.2f ms, ratio %.2f\n", phrases.c_str(),
                        client * 1e3, floor->second * 1e3, client / floor->second);
        }
    }

private:
    std::map<std::string, double> seconds_;
};

}  // namespace
}  // namespace hovk

int main(int argc, char** argv) {
    using namespace hovk;
    benchmark::Initialize(&argc, argv);
    // The offscreen platform cannot raise a window, and says so at every press of the button.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
        if (message != QLatin1String("This plugin does not support raise()"))
            std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    });
    // The offscreen view, as the tests draw; the application outlives every view the runs make.
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qt_argc = 1;
    QApplication application(qt_argc, argv);
    struct Case {
        const char* name;
        void (*run)(benchmark::State&);
    };
    for (const Case& c : {Case{"client/load", Load}, Case{"client/first show", ClientFirstShow},
                          Case{"floor/first show", FloorFirstShow}})
        benchmark::RegisterBenchmark(c.name, c.run)->Arg(10)->Arg(100)->Arg(32767)->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
