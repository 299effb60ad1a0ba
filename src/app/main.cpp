// The program's entry: the platform, the view and the client, then the loop until the end.
#include <cstdio>

#include "core/Client.h"
#include "platform/Controls.h"
#include "platform/Errors.h"
#include "platform/QtView.h"

int main(int argc, char** argv) {
    using namespace hovk;
    Platform platform;
    platform.command_line = JoinCommandLine(argc, argv);
    Client client(platform);
    QtView view(client.forms);
    view.AttachTo(platform);

    // Until the connection is built the client shows its empty table window.
    auto& main_window = client.forms.Get<Form>([] { return std::make_unique<Form>("MainForm"); });
    main_window.SetCaption("hovk");
    main_window.Move(0, 0, 1024 * TwipsPerPixel, 768 * TwipsPerPixel);
    main_window.SetBackColor(RGB(0x1F, 0x5E, 0x3A));
    main_window.OnUnload = [&platform] { platform.loop().Quit(); };
    main_window.Show();
    std::fprintf(stderr, "hovk: the connection is not built yet; showing the empty table window\n");

    try {
        platform.loop().Run();
    } catch (const ProgramEnd& end) {
        return end.exit_code;
    }
    return 0;
}
