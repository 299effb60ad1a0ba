// Makes the dispatch fuzzer's seed corpus from the table server's scripts: for each script one
// file holding every message the script sends or queues, in order, so each seed is a whole
// exchange as the client would receive it.
//   dispatch_make_corpus OUTPUT_FOLDER SCRIPT...
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "Script.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc < 3) {
        std::cerr << "usage: dispatch_make_corpus OUTPUT_FOLDER SCRIPT...\n";
        return 2;
    }
    const fs::path output = argv[1];
    fs::create_directories(output);
    // The one script without a default for its variable is read with one of its values.
    const std::map<std::string, std::string> values = {{"FAIL", "auth"}};
    for (int i = 2; i < argc; ++i) {
        const fs::path path = argv[i];
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        hovk::tools::Script script;
        try {
            script = hovk::tools::ParseScript(path.string(), text.str(), values);
        } catch (const hovk::tools::ScriptError& e) {
            std::cerr << path.string() << ": " << e.what() << "\n";
            return 1;
        }
        std::string messages;
        for (const hovk::tools::Step& step : script.steps) {
            if (step.kind != hovk::tools::StepKind::Send && step.kind != hovk::tools::StepKind::Queue) continue;
            const hovk::WireMessage m = step.message.Build();
            messages.append(m.begin(), m.end());
        }
        if (messages.empty()) continue;
        std::ofstream(output / (path.parent_path().filename().string() + "-" + path.stem().string()), std::ios::binary)
            << messages;
    }
    return 0;
}
