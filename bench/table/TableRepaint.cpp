// One full repaint of the table, measured: the client's own libraries lay out the full table
// (1024 x 768) on virtual time with the walls of a new hand built, as the practice table
// shows it, and the Qt view repaints its window N times inside RepaintWhole, where the bench
// counts instructions. The floor program does the same with its plain window.
//   table_repaint N
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "connection/StartUp.h"
#include "core/Client.h"
#include "platform/Platform.h"
#include "platform/QtView.h"
#include "table/SetupAnimations.h"
#include "table/TableReset.h"

namespace {

// Every widget of the window painted again and flushed, `times` times. Qt leaves opaque
// children out of their parent's repaint, so each is marked first. Kept out of line: the bench
// counts instructions inside it.
[[gnu::noinline]] void RepaintWhole(QWidget& window, int times) {
    const QList<QWidget*> children = window.findChildren<QWidget*>();
    for (int i = 0; i < times; ++i) {
        for (QWidget* child : children) child->update();
        window.repaint();
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace hovk;
    const int repaints = argc > 1 ? std::atoi(argv[1]) : 10;
    Platform platform(std::make_unique<VirtualClock>(), 1);
    // Nobody listens there: on virtual time the loop never runs, so the connection never fails.
    platform.command_line = "Lee$x$127.0.0.1$9$Room$0$$0$$$0$$$0$0$";
    platform.screen = ScreenSize{1024, 768};
    Client client(platform);
    QtView view(client.forms);
    try {
        MainForm::Form_Load(client);
    } catch (const ProgramEnd& end) {
        std::fprintf(stderr, "table_repaint: the client ended at start-up: %s\n", end.reason.c_str());
        return 1;
    }
    ResetForNewHand(client);
    ClearTableAndLayWalls(client);
    ResetSeatRecords(client);
    ClearTableAndLayWalls(client);
    AnimateWallBuilding(client);
    // Shown and exposed: the window system's events of the new window are handled first.
    for (int pass = 0; pass < 3; ++pass) view.ProcessReady();
    QWidget* window = view.WindowOf(client.Main());
    if (!window) {
        std::fprintf(stderr, "table_repaint: the table window is not shown\n");
        return 1;
    }
    RepaintWhole(*window, repaints);
    std::fflush(nullptr);
    std::_Exit(0);
}
