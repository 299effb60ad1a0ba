// Makes the dispatch fuzzer's seed corpus from the table server's scripts and the practice
// table's hex logs. A script gives one file holding every message it sends or queues, in order,
// so each seed is a whole exchange as the client would receive it. A hex log gives, for each
// connection, the table's messages cut into seeds of at most MESSAGES each: the connection's
// opening (up to its first deal) and then the next run of the session, so every message of
// the log comes after a login and a seating, as it came to the client.
//   dispatch_make_corpus OUTPUT_FOLDER [--seed-messages MESSAGES] SCRIPT|HEXLOG...
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "HexLog.h"
#include "Script.h"

namespace {

namespace fs = std::filesystem;

// Each seed is written twice: as it stands, for the client at the table, and with one byte past
// its last message, which has the fuzzer play it to a client watching the table.
void WriteSeed(const fs::path& file, const std::string& messages) {
    std::ofstream(file, std::ios::binary) << messages;
    std::ofstream(fs::path(file).concat("-watching"), std::ios::binary) << messages << '\0';
}

std::string Bytes(const hovk::practice::Wire& message) { return {message.bytes.begin(), message.bytes.end()}; }

void WriteLogSeeds(const fs::path& output, const std::string& name,
                   const std::vector<hovk::practice::HexLogConnection>& connections, size_t limit) {
    for (size_t c = 0; c < connections.size(); ++c) {
        std::vector<const hovk::practice::Wire*> sent;
        for (const hovk::practice::HexLogMessage& m : connections[c])
            if (m.from == 'S') sent.push_back(&m.message);
        // The opening is at most half a seed, so the runs after it still move the session on.
        size_t opening = 0;
        while (opening < sent.size() && opening < limit / 2 && sent[opening]->Command() != hovk::practice::CmdDeal)
            ++opening;
        if (opening < sent.size() && opening < limit / 2) ++opening;  // the deal itself
        std::string head;
        for (size_t i = 0; i < opening; ++i) head += Bytes(*sent[i]);
        const size_t run = limit - opening;
        size_t part = 0;
        for (size_t at = opening; at < sent.size() || part == 0; at += run, ++part) {
            std::string messages = head;
            for (size_t i = at; i < std::min(sent.size(), at + run); ++i) messages += Bytes(*sent[i]);
            if (messages.empty()) break;
            WriteSeed(output / (name + "-" + std::to_string(c + 1) + "-" + std::to_string(part + 1)), messages);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: dispatch_make_corpus OUTPUT_FOLDER [--seed-messages MESSAGES] SCRIPT|HEXLOG...\n";
        return 2;
    }
    const fs::path output = argv[1];
    fs::create_directories(output);
    int first = 2;
    size_t limit = 32;
    if (std::string(argv[first]) == "--seed-messages" && first + 1 < argc) {
        limit = std::strtoul(argv[first + 1], nullptr, 10);
        first += 2;
        if (limit < 2) {
            std::cerr << "dispatch_make_corpus: --seed-messages wants a number from 2 up\n";
            return 2;
        }
    }
    // The one script without a default for its variable is read with one of its values.
    const std::map<std::string, std::string> values = {{"FAIL", "auth"}};
    for (int i = first; i < argc; ++i) {
        const fs::path path = argv[i];
        const std::string name = path.parent_path().filename().string() + "-" + path.stem().string();
        if (path.extension() == ".hexlog") {
            std::ifstream in(path);
            if (!in) {
                std::cerr << path.string() << ": cannot read\n";
                return 1;
            }
            try {
                WriteLogSeeds(output, name, hovk::practice::ReadHexLog(in), limit);
            } catch (const hovk::practice::HexLogError& e) {
                std::cerr << path.string() << ": " << e.what() << "\n";
                return 1;
            }
            continue;
        }
        std::vector<hovk::WireMessage> sent;
        try {
            sent = hovk::tools::SentMessages(hovk::tools::ReadScript(path.string(), values));
        } catch (const hovk::tools::ScriptError& e) {
            std::cerr << path.string() << ": " << e.what() << "\n";
            return 1;
        }
        std::string messages;
        for (const hovk::WireMessage& m : sent) messages.append(m.begin(), m.end());
        if (!messages.empty()) WriteSeed(output / name, messages);
    }
    return 0;
}
