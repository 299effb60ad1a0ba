// The program's entry: builds the client from the process and runs it until it ends.
#include "connection/StartUp.h"
#include "core/Client.h"
#include "platform/Platform.h"

int main(int argc, char** argv) {
    hovk::Platform platform;
    platform.command_line = hovk::JoinCommandLine(argc, argv);
    platform.screen = hovk::ScreenSizeFromEnvironment(platform.screen);
    hovk::Client client(platform);
    return hovk::RunClient(client);
}
