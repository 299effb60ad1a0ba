// Makes the dispatch fuzzer's seed corpus from the table server's scripts: for each script one
// file holding every message the script sends or queues, in order, so each seed is a whole
// exchange as the client would receive it.
//   dispatch_make_corpus OUTPUT_FOLDER SCRIPT...
#include <filesystem>
#include <fstream>
#include <iostream>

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
        std::vector<hovk::WireMessage> sent;
        try {
            sent = hovk::tools::SentMessages(hovk::tools::ReadScript(path.string(), values));
        } catch (const hovk::tools::ScriptError& e) {
            std::cerr << path.string() << ": " << e.what() << "\n";
            return 1;
        }
        std::string messages;
        for (const hovk::WireMessage& m : sent) messages.append(m.begin(), m.end());
        if (messages.empty()) continue;
        std::ofstream(output / (path.parent_path().filename().string() + "-" + path.stem().string()), std::ios::binary)
            << messages;
    }
    return 0;
}
