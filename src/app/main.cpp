// The program's entry: the platform, the view and the client, then the loop until the end.
#include "connection/StartUp.h"
#include "core/Client.h"
#include "platform/Platform.h"
#include "platform/QtView.h"

int main(int argc, char** argv) {
    using namespace hovk;
    Platform platform;
    platform.EndOnTerminationSignals();
    platform.command_line = JoinCommandLine(argc, argv);
    Client client(platform);
    QtView view(client.forms);
    view.AttachTo(platform);
    return ReportProgramEnd(RunClient(client));
}
