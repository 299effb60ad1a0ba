// The table server: its script reader, and whole sessions against a test client.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "Script.h"
#include "support/LoopbackAddress.h"
#include "support/TempFolder.h"
#include "support/ToolProcess.h"
#include "core/Commands.h"
#include "core/WireMessage.h"

namespace hovk::tools {
namespace {

using testing::ReadBytes;
using testing::ToolProcess;
using testing::WaitFor;
namespace fs = std::filesystem;

// Copies a slice so that a failed comparison prints just those bytes. The caller keeps from +
// count within the message, as nothing here checks it.
std::vector<uint8_t> Bytes(const WireMessage& m, int from, int count) {
    return std::vector<uint8_t>(m.begin() + from, m.begin() + from + count);
}

TEST(ScriptTest, SendFieldsLandAtTheirOffsets) {
    // The fields are written out of offset order on purpose: cmdhi comes after cmd but lands
    // before it, at offset 2 against 3.
    const Script script = ParseScript("t",
                                      "send cmd=18 cmdhi=1 a=0xab seat=4 c=7 p0=-2 p1=0x2011 p3=65535 stamp=0x5a01 "
                                      "ticket=0x80ff7f01 @100=\"01 02:03\" text@16=\"你好 ab\"\n");
    ASSERT_EQ(script.steps.size(), 1u);
    const WireMessage m = script.steps[0].message.Build();
    // Parameters are two bytes, high byte first, from offset 8. They accept signed and unsigned
    // spellings: -2 becomes ff fe and 65535 becomes ff ff. The two zeros at offsets 12 and 13 are
    // p2, which the line leaves out.
    EXPECT_EQ(Bytes(m, 2, 14), (std::vector<uint8_t>{1, 18, 0, 0xab, 4, 7, 0xff, 0xfe, 0x20, 0x11, 0, 0, 0xff, 0xff}));
    // GBK bytes of the text, blank included, and nothing after it.
    EXPECT_EQ(Bytes(m, 16, 8), (std::vector<uint8_t>{0xc4, 0xe3, 0xba, 0xc3, 0x20, 0x61, 0x62, 0}));
    // The quoted hex may hold blanks between bytes. The fourth byte read here is still zero, so
    // three bytes were written and no ending zero byte is needed to explain it.
    EXPECT_EQ(Bytes(m, 100, 4), (std::vector<uint8_t>{1, 2, 3, 0}));
    EXPECT_EQ(Bytes(m, 260, 2), (std::vector<uint8_t>{0x5a, 0x01}));
    // The value has its top bit set, so a reader that went through a signed number would show up
    // here.
    EXPECT_EQ(ReadRejoinTicket(m), 0x80ff7f01u);
}

TEST(ScriptTest, ExpectReportsEachFieldThatDiffersAndBytesOutsideRestZero) {
    const Script script = ParseScript("t", "expect cmd=18 p3=1 text@16=abc rest=0\n");
    const MessageSpec& spec = script.steps[0].message;
    // All zero to begin with, so the ending zero byte of the text at offset 19 is already in place
    // when the letters are filled in below.
    WireMessage m{};
    m[3] = 18;
    m[15] = 1;
    m[16] = 'a', m[17] = 'b', m[18] = 'c';
    EXPECT_TRUE(spec.Matches(m));
    m[14] = 2;   // p3 is now 0x0201
    m[200] = 9;  // a stray byte
    // The field reports come before the rest=0 report. Offset 14 is not zero either, but it
    // belongs to p3 and so is reported once, as part of that field, and not again as a stray byte.
    EXPECT_EQ(spec.Mismatches(m), (std::vector<std::string>{"p3=1 (offset 14..15): expected 00 01, got 02 01",
                                                            "rest=0: offset 200 is 09"}));
}

// "No text" passed through a variable: the ending zero byte, which an expect checks too.
TEST(ScriptTest, AnEmptyTextIsItsEndingZeroByte) {
    // The first field puts 41 42 at offsets 16 and 17. The empty text then writes its single zero
    // byte over the 41 and leaves the 42 alone.
    const Script script = ParseScript("t", "send cmd=18 @16=\"41 42\" text@16=\"${PAGE}\"\nexpect cmd=18 text@16=\"\"\n",
                                      {{"PAGE", ""}});
    ASSERT_EQ(script.steps.size(), 2u);
    const WireMessage sent = script.steps[0].message.Build();
    EXPECT_EQ(Bytes(sent, 16, 2), (std::vector<uint8_t>{0, 0x42})) << "a later field overwrites an earlier one";
    const MessageSpec& expected = script.steps[1].message;
    // This matches although offset 17 holds 0x42: the empty text compares one byte, and without
    // rest=0 the bytes outside the named fields are not looked at.
    EXPECT_TRUE(expected.Matches(sent));
    WireMessage with_text = sent;
    with_text[16] = 'a';
    EXPECT_FALSE(expected.Matches(with_text));
}

// Both entry points must agree on the bytes, so a line of fields can be moved between a script and
// a caller of ParseMessageFields without changing its meaning.
TEST(WireFieldsTest, ALineOfFieldsBuildsTheMessageAScriptStepWould) {
    const std::string fields = "cmd=18 p3=1 stamp=0x5a01 text@16=\"你好 ab\"";
    EXPECT_EQ(ParseMessageFields(fields).Build(), ParseScript("t", "send " + fields + "\n").steps[0].message.Build());
    // In turn: a setting of the step rather than a field of the message, a field without a value,
    // a parameter above 65535, and a quote left open. Outside a script these raise FieldError, not
    // ScriptError.
    for (const char* bad : {"cmd=18 timeout=5", "cmd=18 p3", "p0=70000", "text@16=\"open"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ParseMessageFields(bad), FieldError);
    }
}

TEST(WireFieldsTest, LittleEndianNumbersSignedOrUnsigned) {
    struct Row {
        const char* field;
        int offset;
        std::vector<uint8_t> bytes;
    };
    // Offsets and limits sit at the edges. A message has 272 bytes, so a four-byte number fits at
    // 268 and an eight-byte one at 264. As an example of the byte order, 500 is 0x01f4 and is
    // written as f4 01 followed by six zeros.
    const Row rows[] = {
        {"le32@234=100", 234, {0x64, 0, 0, 0}},
        {"le32@16=-1", 16, {0xff, 0xff, 0xff, 0xff}},
        {"le32@16=4294967295", 16, {0xff, 0xff, 0xff, 0xff}},
        {"le32@16=-2147483648", 16, {0, 0, 0, 0x80}},
        {"le32@16=0x80ff7f01", 16, {0x01, 0x7f, 0xff, 0x80}},
        {"le32@268=7", 268, {7, 0, 0, 0}},  // the last four bytes
        {"le64@96=500", 96, {0xf4, 0x01, 0, 0, 0, 0, 0, 0}},
        {"le64@96=-2", 96, {0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}},
        {"le64@96=18446744073709551615", 96, {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}},
        {"le64@96=-9223372036854775808", 96, {0, 0, 0, 0, 0, 0, 0, 0x80}},
        {"le64@17=0x0102030405060708", 17, {8, 7, 6, 5, 4, 3, 2, 1}},
        {"le64@264=1", 264, {1, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.field);
        WireMessage m{};
        ASSERT_NO_THROW(m = ParseMessageFields(row.field).Build());
        EXPECT_EQ(Bytes(m, row.offset, static_cast<int>(row.bytes.size())), row.bytes);
        // Nothing else is written.
        EXPECT_EQ(std::count(m.begin(), m.end(), 0), MessageSize - std::count_if(row.bytes.begin(), row.bytes.end(),
                                                                                 [](uint8_t b) { return b != 0; }));
    }
    // The first four are one step outside the range of their width, such as 4294967296, which
    // needs a 33rd bit. At 269 a four-byte number would end one byte past the message, and so
    // would an eight-byte one at 265. le16 is refused because no such field exists.
    for (const char* bad : {"le32@16=4294967296", "le32@16=-2147483649", "le64@16=18446744073709551616",
                            "le64@16=-9223372036854775809", "le32@16=", "le32@16=12a", "le32@16=--1", "le32@16=+1",
                            "le32@16=0x", "le32@269=1", "le64@265=1", "le32@x=1", "le16@16=1"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ParseMessageFields(bad), FieldError);
    }
    // In an expect the bytes must be found as written.
    const MessageSpec spec = ParseMessageFields("le32@234=-1");
    // An empty message must not match: -1 asks for four bytes of ff, which the fill below puts at
    // offsets 234 to 237.
    WireMessage m{};
    EXPECT_FALSE(spec.Matches(m));
    std::fill(m.begin() + 234, m.begin() + 238, 0xff);
    EXPECT_TRUE(spec.Matches(m));
}

TEST(ScriptTest, VariablesComeFromSetThenFromDefaults) {
    const std::string text =
        "default USER=player1\n"
        "default PORT=1\n"
        "# ${UNDEFINED} in a comment is left alone\n"
        "expect cmd=18 text@16=\"${USER}\" p0=${PORT}\n";
    // The map passed here outranks a default line, so USER is zed and not player1. PORT is missing
    // from the map and falls back to its default of 1.
    const Script script = ParseScript("t", text, {{"USER", "zed"}});
    const WireMessage m = script.steps[0].message.Build();
    EXPECT_EQ(Bytes(m, 16, 4), (std::vector<uint8_t>{'z', 'e', 'd', 0}));
    EXPECT_EQ(ParamOnWire(m, 0), 1);
}

TEST(ScriptTest, AConnectionStartsRawOnlyWhenItsFirstReadIsAHandshake) {
    const Script script = ParseScript("t",
                                      "accept\nsend-bytes 05 00\nsocks5\nexpect cmd=18\nclose\n"
                                      "accept\nexpect cmd=18\nexpect-bytes 01\n"
                                      "accept\npause 10\nexpect-bytes 01\n");
    // Steps count from 0, so the accepts are steps 0, 5 and 8. The send-bytes after the first is
    // no read, so socks5 decides; the second reads a message first, and its later expect-bytes
    // changes nothing; the third passes over the pause and meets expect-bytes.
    EXPECT_TRUE(script.steps[0].raw_start);
    EXPECT_FALSE(script.steps[5].raw_start);
    EXPECT_TRUE(script.steps[8].raw_start);
}

TEST(ScriptTest, BadLinesAreRefusedWithTheirLineNumber) {
    // The reason is a part of the expected error text. Where it begins with "line N" the case pins
    // the line number too; the other cases pin just the explanation. The length checks include the
    // ending zero byte of a text: abcde at 268 needs six bytes where four are left.
    struct Case {
        const char* name;
        const char* text;
        const char* reason;
    } const cases[] = {
        {"unknown step", "accept\nsned cmd=1\n", "line 2: unknown step \"sned\""},
        {"number out of range", "send cmd=256\n", "line 1: cmd: 256 is outside 0..255"},
        {"parameter out of range", "send p0=-32769\n", "outside -32768..65535"},
        {"not a number", "send a=x1\n", "\"x1\" is not a number"},
        {"field past the end", "send @270=010203\n", "runs past the end"},
        {"text past the end", "send text@268=abcde\n", "runs past the end"},
        {"odd hex", "send-bytes 05 1\n", "whole bytes"},
        {"unclosed quote", "send text@16=\"abc\n", "unclosed quote"},
        {"missing variable", "expect cmd=${CMD}\n", "no value for ${CMD}"},
        {"field of another step", "pause 100 cmd=1\n", "\"cmd\" means nothing to pause"},
        {"expect with nothing", "expect timeout=5\n", "at least one field"},
        {"rest on send", "send cmd=1 rest=0\n", "rest=0 only belongs to expect"},
        {"repeated key", "expect cmd=1 cmd=2\n", "cmd is given twice"},
        {"bad gap", "expect cmd=1 gap=5\n", "LOW..HIGH"},
        {"bad failure", "socks5 fail=later\n", "method, auth or connect"},
        {"credentials without method 2", "socks5 method=0 user=a\n", "need method 2"},
        {"text outside GBK", "send text@16=\"\xF0\x9F\x98\x80\"\n", "GBK lacks"},
        {"save without its field", "expect cmd=2 save\n", "save wants NAME@OFFSET:LENGTH"},
        {"save past the end", "expect cmd=2 save T@270:3\n", "runs past the end"},
        {"save under a bad name", "expect cmd=2 save 1T@14:2\n", "is no name"},
        {"save over a variable", "default T=1\nexpect cmd=2 save T@14:2\n", "line 2: save: ${T} already has a value"},
        {"default for a saved name", "expect cmd=2 save T@14:2\ndefault T=1\n", "given its value by a save"},
        {"saved value used above its save", "send @14=${T}\nexpect cmd=2 save T@14:2\n", "line 1: no value for ${T}"},
        {"when without a branch", "accept\nwhen a cmd=2\n", "line 2: when belongs below a branch"},
        {"when apart from its branch", "branch\nwhen a cmd=2\npause 1\nwhen b cmd=7\nlabel a\nlabel b\n",
         "line 4: when belongs below"},
        {"branch without when", "branch\nlabel a\n", "line 1: a branch needs when lines"},
        {"when without fields", "branch\nwhen a\nlabel a\n", "when wants a label and the fields"},
        {"when with a stray word", "branch\nwhen a cmd=2 later\nlabel a\n", "\"later\" means nothing to when"},
        {"unknown label", "branch\nwhen nowhere cmd=2\n", "line 2: no label nowhere"},
        {"goto an unknown label", "goto nowhere\n", "line 1: no label nowhere"},
        {"label twice", "label a\npause 1\nlabel a\n", "line 3: label a is already at line 1"},
        {"quiet without a time", "quiet\n", "quiet takes one number of milliseconds"},
        {"include of nothing", "include\n", "include takes one file name"},
        {"include of a missing file", "include /nonexistent/opening.script\n", "cannot read /nonexistent/opening.script"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // The text goes in as a string, so apart from the include cases no file is touched.
            // Parsing alone must refuse these scripts, before a server would accept a connection.
            ParseScript("t", c.text);
            // Adds a failure without leaving the loop, so one script wrongly accepted does not
            // hide the results of the cases after it.
            ADD_FAILURE() << "accepted";
        } catch (const ScriptError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

TEST(ScriptTest, ASavedFieldIsReadIntoTheStepsThatNameIt) {
    // Two kinds of variable meet in one line. SEAT has a value while the script is read and is
    // filled in then; TILE and SEATBYTE get theirs from a received message, so the steps that name
    // them must wait.
    const Script script = ParseScript("t",
                                      "default SEAT=1\n"
                                      "expect cmd=2 seat=${SEAT} save TILE@14:2 save SEATBYTE@6:1\n"
                                      "send cmd=2 seat=${SEAT} p3=0x${TILE} @100=${SEATBYTE}\n"
                                      "note the tile was ${TILE}\n"
                                      "send cmd=8\n");
    // The default line makes no step, which leaves expect, send, note and send.
    ASSERT_EQ(script.steps.size(), 4u);
    ASSERT_EQ(script.steps[0].saves.size(), 2u);
    EXPECT_EQ(script.steps[0].saves[0].name, "TILE");
    EXPECT_EQ(script.steps[0].saves[0].offset, 14);
    EXPECT_EQ(script.steps[0].saves[0].length, 2);
    // The step that does the saving is complete once read: its own ${SEAT} came from the default.
    // Being deferred depends on using a saved value, not on making one.
    EXPECT_FALSE(script.steps[0].deferred);
    EXPECT_TRUE(script.steps[1].deferred);
    EXPECT_TRUE(script.steps[2].deferred);
    EXPECT_FALSE(script.steps[3].deferred);

    // Saved values are hex digits without a prefix, two for each byte. That is why the script
    // writes p3=0x${TILE} for a number, giving 0x4087, but @100=${SEATBYTE} for plain bytes.
    const std::map<std::string, std::string> saved = {{"TILE", "4087"}, {"SEATBYTE", "01"}};
    const WireMessage m = ResolveSaved(script.steps[1], saved).message.Build();
    EXPECT_EQ(Bytes(m, 6, 1), std::vector<uint8_t>{1}) << "ordinary variables stay as read";
    EXPECT_EQ(Bytes(m, 14, 2), (std::vector<uint8_t>{0x40, 0x87}));
    EXPECT_EQ(Bytes(m, 100, 1), std::vector<uint8_t>{1});
    EXPECT_EQ(ResolveSaved(script.steps[2], saved).text, "the tile was 4087");
    try {
        ResolveSaved(script.steps[1], {{"TILE", "4087"}});
        ADD_FAILURE() << "resolved without SEATBYTE";
    } catch (const ScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("line 3: no value saved for ${SEATBYTE}"), std::string::npos) << e.what();
    }
}

TEST(ScriptTest, BranchCasesAndGotoLeadToTheirLabels) {
    const Script script = ParseScript("t",
                                      "accept\n"
                                      "branch timeout=500\n"
                                      "# a comment between the cases\n"
                                      "when peng cmd=7 p0=8 rest=0 save T@8:8\n"
                                      "when pass cmd=7 p0=1\n"
                                      "label pass\n"
                                      "goto done\n"
                                      "label peng\n"
                                      "send cmd=7 @8=${T}\n"
                                      "label done\n");
    // The when lines are kept inside the branch step and the comment is dropped, so ten lines give
    // seven steps: accept, branch, label, goto, label, send, label.
    ASSERT_EQ(script.steps.size(), 7u);
    const Step& branch = script.steps[1];
    EXPECT_EQ(branch.kind, StepKind::Branch);
    EXPECT_EQ(branch.timeout_ms, 500);
    ASSERT_EQ(branch.cases.size(), 2u);
    EXPECT_EQ(branch.cases[0].label, "peng");
    EXPECT_EQ(branch.cases[0].line, 4);
    EXPECT_TRUE(branch.cases[0].message.rest_zero);
    EXPECT_EQ(branch.cases[0].saves.size(), 1u);
    EXPECT_EQ(script.steps[branch.cases[0].target].line, 8);
    EXPECT_EQ(script.steps[branch.cases[1].target].line, 6);
    EXPECT_EQ(script.steps[script.steps[3].target].line, 10) << "goto done";
    // T is saved by the peng case and used after its label, so this send can be built only once
    // that case has been taken.
    EXPECT_TRUE(script.steps[5].deferred);
}

TEST(ScriptTest, AnIncludedScriptSharesVariablesAndNamesItselfInErrors) {
    testing::TempFolder folder;
    fs::create_directories(folder.File("parts"));
    // The include of more.script names no folder: it is found beside the file that includes it, in
    // parts, and not beside case.script.
    testing::WriteBytes(folder.File("parts/opening.script"),
                        "default USER=player1\n"
                        "default DEAL=0011\n"
                        "accept\n"
                        "send cmd=3 text@16=\"${USER}\"\n"
                        "send cmd=1 @16=${DEAL}\n"
                        "include more.script\n");
    testing::WriteBytes(folder.File("parts/more.script"), "label opened\n");
    // A value the including script gives before the include wins over the included default.
    const Script script = ParseScript(folder.File("case.script"),
                                      "default DEAL=0023\n"
                                      "include parts/opening.script\n"
                                      "goto opened\n",
                                      {{"USER", "zed"}});
    // An include makes no step of its own. Its steps are put in its place: accept and two sends
    // from opening.script, the label from more.script, then the goto of case.script.
    ASSERT_EQ(script.steps.size(), 5u);
    EXPECT_EQ(script.steps[0].file, folder.File("parts/opening.script"));
    EXPECT_EQ(script.steps[0].line, 3);
    EXPECT_EQ(Bytes(script.steps[1].message.Build(), 16, 4), (std::vector<uint8_t>{'z', 'e', 'd', 0}));
    EXPECT_EQ(Bytes(script.steps[2].message.Build(), 16, 2), (std::vector<uint8_t>{0x00, 0x23}));
    EXPECT_EQ(script.steps[4].file, folder.File("case.script"));
    // The goto stands in one file and its label in another, two includes deep, so labels are
    // shared across the whole script.
    EXPECT_EQ(script.steps[script.steps[4].target].kind, StepKind::Label);

    testing::WriteBytes(folder.File("parts/broken.script"), "accept\nsned cmd=1\n");
    try {
        ParseScript(folder.File("case.script"), "accept\ninclude parts/broken.script\n");
        ADD_FAILURE() << "accepted";
    } catch (const ScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("line 2: in " + folder.File("parts/broken.script") +
                                             ": line 2: unknown step"),
                  std::string::npos)
            << e.what();
    }
    // A file that includes itself must end in a ScriptError and not in endless reading.
    testing::WriteBytes(folder.File("loop.script"), "include loop.script\n");
    EXPECT_THROW(ParseScript(folder.File("loop.script"), "include loop.script\n"), ScriptError);
}

TEST(ScriptTest, EveryScriptBesideTheServerAndOfTheEndToEndTestsReads) {
    // A variable with neither a value nor a default makes a script unreadable, so a script that
    // expects FAIL from its caller needs one here.
    const std::map<std::string, std::string> values = {{"FAIL", "auth"}};
    for (const char* folder : {HOVK_SCRIPTS_DIR, HOVK_E2E_SCRIPTS_DIR}) {
        int read = 0;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() != ".script") continue;
            SCOPED_TRACE(entry.path().string());
            EXPECT_NO_THROW(ParseScript(entry.path().string(), ReadBytes(entry.path().string()), values));
            ++read;
        }
        // Guards against a wrong or empty folder, where the loop would check nothing and the test
        // would pass.
        EXPECT_GE(read, 1) << folder;
    }
}

// A session against the real program: the test is the client.
class TableServerSession : public ::testing::Test {
protected:
    // Covers the tests that leave their socket open and those that an assertion ended early. Tests
    // that close it themselves set fd_ back to -1, so that a number the system may have given out
    // again is not closed twice.
    void TearDown() override {
        if (fd_ >= 0) ::close(fd_);
    }

    // Called once for each case by the table tests, so it must cope with files of an earlier run
    // in the same folder. Its assertions leave this function alone, not the test that called it.
    void StartServer(const std::string& script, std::vector<std::string> args = {}) {
        // The stream is a temporary: it is written out and closed at the end of this statement,
        // before the server starts and reads the file.
        std::ofstream(dir_ + "/test.script") << script;
        // The port file is the sign that the server is up. One left by the previous case would end
        // the wait below at once and give the port of a server that has already gone.
        fs::remove(dir_ + "/port");
        args.insert(args.end(), {"--port-file", dir_ + "/port", "--log", dir_ + "/log", dir_ + "/test.script"});
        ASSERT_TRUE(server_.Start(HOVK_TABLE_SERVER, args, dir_ + "/out", dir_ + "/err"));
        ASSERT_TRUE(WaitFor([&] { return fs::exists(dir_ + "/port"); })) << ReadBytes(dir_ + "/err");
        port_ = std::atoi(ReadBytes(dir_ + "/port").c_str());
        EXPECT_EQ(ReadBytes(dir_ + "/out"), std::to_string(port_) + "\n") << "the port is the first line";
    }

    void Connect() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Twenty seconds for a receive. A server that sends nothing then makes recv fail and the
        // test report it, where it would otherwise hang.
        const timeval limit{20, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        sockaddr_in address = testing::LoopbackAddress(port_);
        ASSERT_EQ(::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }

    // MSG_NOSIGNAL turns writing to a connection the server has closed into a failed assertion;
    // without it SIGPIPE could end the whole test program. A send that takes just part of the
    // bytes fails too.
    void Write(const std::vector<uint8_t>& bytes) {
        ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    void WriteMessage(const WireMessage& m) { Write(std::vector<uint8_t>(m.begin(), m.end())); }

    // Exactly `n` bytes, or fewer when the server closes or the receive limit passes.
    std::vector<uint8_t> Read(size_t n) {
        std::vector<uint8_t> got(n);
        size_t have = 0;
        // TCP keeps no message boundaries, so one recv may return less than was asked for and the
        // loop collects the pieces.
        while (have < n) {
            const ssize_t r = ::recv(fd_, got.data() + have, n - have, 0);
            if (r <= 0) break;
            have += static_cast<size_t>(r);
        }
        // Cut to what arrived, so callers compare the size first before they index into the
        // result.
        got.resize(have);
        return got;
    }
    // One recv: what a single read of the client would see.
    std::vector<uint8_t> ReadSome() {
        uint8_t buffer[4096];
        const ssize_t r = ::recv(fd_, buffer, sizeof buffer, 0);
        return r > 0 ? std::vector<uint8_t>(buffer, buffer + r) : std::vector<uint8_t>{};
    }

    // Builds a client message with a zero for everything not given. The text is copied byte for
    // byte without conversion to GBK and must fit the body; the zeros after it serve as its end.
    static WireMessage Message(int16_t command, const std::string& text = "", uint8_t stamp = 0) {
        WireMessage m{};
        CommandRecord record;
        record.Command = command;
        WriteHeader(m, record);
        std::copy(text.begin(), text.end(), m.begin() + WireOffset::Body);
        // The stamp is two bytes, high byte first, so a value up to 255 goes into the second one.
        m[WireOffset::SessionStamp + 1] = stamp;
        return m;
    }

    std::string Log() const { return ReadBytes(dir_ + "/log"); }
    std::string Errors() const { return ReadBytes(dir_ + "/err"); }

    // The order of these members matters. dir_ is initialised from temp_, so temp_ has to come
    // first, and since members are destroyed in reverse, server_ goes before the folder its files
    // are in.
    testing::TempFolder temp_;
    const std::string dir_ = temp_.Path();
    ToolProcess server_;
    int port_ = 0;
    int fd_ = -1;
};

TEST_F(TableServerSession, PlaysASessionAndRecordsEveryClientMessage) {
    // The two queued messages make 544 bytes. The first flush sends 300, which is one whole
    // message and 28 bytes of the next, and the second flush sends the other 244. A client must
    // therefore join a message from two reads.
    StartServer(
        "accept\n"
        "expect cmd=18 text@16=abc rest=0\n"
        "ignore cmd=24\n"
        "send cmd=18 p3=1 stamp=0x0102\n"
        "queue cmd=8 stamp=7\n"
        "queue cmd=9\n"
        "flush 300\n"
        "pause 100\n"
        "flush\n"
        "expect cmd=19 stamp=0x0102\n"
        "expect-close\n");
    Connect();
    WriteMessage(Message(CmdLogin, "abc"));
    const auto answer = Read(MessageSize);
    ASSERT_EQ(answer.size(), static_cast<size_t>(MessageSize));
    EXPECT_EQ(answer[3], 18);
    EXPECT_EQ(answer[15], 1);
    EXPECT_EQ(answer[260], 1);
    EXPECT_EQ(answer[261], 2);
    // Two queued messages, the first 300 bytes written first and the rest 100 ms later.
    EXPECT_EQ(Read(300).size(), 300u);
    EXPECT_EQ(Read(2 * MessageSize - 300).size(), static_cast<size_t>(2 * MessageSize - 300));
    WriteMessage(Message(CmdKeepAlive, "", 2));  // ignored by the expect that follows
    auto chat = Message(CmdChat);
    // The script wants stamp 0x0102 on this message, the same one the server sent in its answer to
    // the login.
    chat[260] = 1, chat[261] = 2;
    WriteMessage(chat);
    ::shutdown(fd_, SHUT_WR);
    // The half-close just above is what expect-close waits for. Status 0 then means the script was
    // played to its end.
    EXPECT_EQ(server_.Wait(), 0) << Errors();
    const std::string log = Log();
    EXPECT_NE(log.find("msg 1 cmd=18 (CmdLogin)"), std::string::npos) << log;
    EXPECT_NE(log.find("  016  61 62 63 00"), std::string::npos) << "a hex dump with decimal offsets\n" << log;
    // An ignored message is passed over by the expect but still counted and logged, which makes
    // the chat number 3.
    EXPECT_NE(log.find("msg 2 cmd=24 (CmdKeepAlive)"), std::string::npos) << log;
    EXPECT_NE(log.find("msg 3 cmd=19 (CmdChat) a=0 seat=0 c=0 p=0,0,0,0 stamp=0x0102"), std::string::npos) << log;
}

TEST_F(TableServerSession, AMismatchFailsTheScriptWithAReport) {
    StartServer("accept\n\nexpect cmd=18 p3=1\nclose\n");
    Connect();
    auto login = Message(CmdLogin);
    // The high byte of p3, so the value is 0x0200 and the report shows 02 00 where 00 01 was
    // wanted. The command is left correct.
    login[14] = 2;
    WriteMessage(login);
    EXPECT_EQ(server_.Wait(), 1);
    const std::string errors = Errors();
    EXPECT_NE(errors.find("test.script:3: expect cmd=18 p3=1"), std::string::npos) << errors;
    EXPECT_NE(errors.find("p3=1 (offset 14..15): expected 00 01, got 02 00"), std::string::npos) << errors;
    EXPECT_NE(Log().find("FAILED at line 3"), std::string::npos);
}

TEST_F(TableServerSession, ExpectFailsOnTimeoutOnCloseAndOnAPartialMessage) {
    // One script fails in three ways. The short timeout ends the first and third cases, and the
    // third must mention the 100 bytes that never became a 272-byte message, so that it can be
    // told from silence.
    struct Case {
        const char* name;
        std::vector<uint8_t> send;
        bool close;
        const char* reason;
    } const cases[] = {
        {"nothing arrives", {}, false, "no matching message within the timeout"},
        {"the client closes", {}, true, "closed the connection before a matching message"},
        {"half a message", std::vector<uint8_t>(100, 0), false, "100 bytes of a partial message wait"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartServer("accept\nexpect cmd=18 timeout=300\n");
        Connect();
        if (!c.send.empty()) Write(c.send);
        if (c.close) ::shutdown(fd_, SHUT_WR);
        EXPECT_EQ(server_.Wait(), 1);
        EXPECT_NE(Errors().find(c.reason), std::string::npos) << Errors();
        ::close(fd_);
        // The next case opens a new socket, and TearDown must not close this number again if that
        // case stops before it connects.
        fd_ = -1;
    }
}

TEST_F(TableServerSession, GapChecksTheTimeSinceThePreviousStep) {
    StartServer("accept\nsend cmd=8\nexpect cmd=24 gap=0..5000\nexpect cmd=24 gap=10000..20000\n");
    Connect();
    // Reading the server's message first makes sure its send step is done, so the first gap is
    // measured from there and the wide range of 0 to 5000 ms holds.
    ASSERT_EQ(Read(MessageSize).size(), static_cast<size_t>(MessageSize));
    WriteMessage(Message(CmdKeepAlive));
    WriteMessage(Message(CmdKeepAlive));  // far too early for the second one
    EXPECT_EQ(server_.Wait(), 1);
    EXPECT_NE(Errors().find("test.script:4"), std::string::npos) << Errors();
    EXPECT_NE(Errors().find("not within 10000..20000 ms"), std::string::npos) << Errors();
}

// The client's answer picks the way on; the field saved from it comes back in the server's echo.
TEST_F(TableServerSession, BranchGoesOnAtTheMatchingCaseWithItsSavedField) {
    // The label pass comes first and would run on into discard, so it leaves by goto done. The
    // discard way falls through to done by itself, and both end in the same quiet time.
    const std::string script =
        "accept\n"
        "ignore cmd=24\n"
        "branch timeout=5000\n"
        "when discard cmd=2 save TILE@14:2\n"
        "when pass cmd=7 p0=1\n"
        "label pass\n"
        "send cmd=7 p0=1 p3=0x77\n"
        "goto done\n"
        "label discard\n"
        "send cmd=2 seat=1 @14=${TILE}\n"
        "label done\n"
        "quiet 300\n"
        "expect-close\n";
    // The echo tells the ways apart. Discard returns the two saved bytes, 40 87, at offsets 14 and
    // 15; pass returns its fixed p0=1 and p3=0x77.
    struct Case {
        const char* name;
        int16_t command;
        std::vector<uint8_t> answer;  // offsets 3, 8..15 of the echo
    } const cases[] = {
        {"discard", CmdDiscard, {2, 0, 0, 0, 0, 0, 0, 0x40, 0x87}},
        {"pass", CmdClaim, {7, 0, 1, 0, 0, 0, 0, 0, 0x77}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartServer(script);
        Connect();
        WriteMessage(Message(CmdKeepAlive));  // passed over: ignored
        WireMessage answer = Message(c.command);
        // Both cases send the same parameters, with p0=1 and p3=0x4087, so the command alone
        // decides which when line matches.
        answer[8] = 0, answer[9] = 1, answer[14] = 0x40, answer[15] = 0x87;
        WriteMessage(answer);
        const auto echo = Read(MessageSize);
        ASSERT_EQ(echo.size(), static_cast<size_t>(MessageSize));
        std::vector<uint8_t> got{echo[3]};
        got.insert(got.end(), echo.begin() + 8, echo.begin() + 16);
        EXPECT_EQ(got, c.answer);
        WriteMessage(Message(CmdKeepAlive));  // within the quiet time, but ignored
        // The client may not leave during the quiet time, as that fails the script. It therefore
        // waits until the log shows that the server has reached expect-close.
        ASSERT_TRUE(WaitFor([&] { return Log().find("expect-close") != std::string::npos; })) << Log();
        ::shutdown(fd_, SHUT_WR);
        EXPECT_EQ(server_.Wait(), 0) << Errors();
        ::close(fd_);
        fd_ = -1;
    }
    // Pass was the last case to run, so the log names the when line it took.
    EXPECT_NE(Log().find("when pass"), std::string::npos) << Log();
}

TEST_F(TableServerSession, BranchAndQuietFailWithAReport) {
    struct Case {
        const char* name;
        const char* script;
        std::vector<WireMessage> send;
        const char* reason;
    } const cases[] = {
        {"no case matches", "accept\nbranch\nwhen a cmd=7 p0=8\nwhen b cmd=7 p0=1\nlabel a\nlabel b\n",
         {Message(CmdDiscard)},
         "when a:\n    cmd=7 (offset 3): expected 07, got 02\n    p0=8 (offset 8..9): expected 00 08, got 00 00\n"
         "   when b:\n    cmd=7 (offset 3): expected 07, got 02"},
        {"a message within the quiet time", "accept\nquiet 5000\n", {Message(CmdChat)}, "within the quiet time"},
        {"a message that waited since before", "accept\npause 300\nquiet 100\n", {Message(CmdChat)},
         "within the quiet time"},
        {"the save did not run on this way",
         "accept\nbranch\nwhen a cmd=7 save T@8:2\nwhen b cmd=2\nlabel a\nlabel b\nsend @8=${T}\n",
         {Message(CmdDiscard)}, "test.script:7: send @8=${T}\n  line 7: no value saved for ${T}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartServer(c.script);
        Connect();
        // Sent right after connecting. In the third case the message so arrives during the pause
        // of 300 ms, before the quiet step begins, and must still count against it.
        for (const WireMessage& m : c.send) WriteMessage(m);
        EXPECT_EQ(server_.Wait(), 1);
        EXPECT_NE(Errors().find(c.reason), std::string::npos) << Errors();
        ::close(fd_);
        fd_ = -1;
    }
}

TEST_F(TableServerSession, QuietFailsWhenTheClientLeaves) {
    // A client that has gone is silent as well, so quiet must treat a close as a failure and not
    // as the silence it asks for.
    StartServer("accept\nquiet 5000\n");
    Connect();
    ::shutdown(fd_, SHUT_WR);
    EXPECT_EQ(server_.Wait(), 1);
    EXPECT_NE(Errors().find("closed the connection within the quiet time"), std::string::npos) << Errors();
}

TEST_F(TableServerSession, DropResetsAndAcceptTakesTheNextConnection) {
    StartServer("accept\ndrop\naccept\nexpect cmd=28\nclose\n");
    Connect();
    uint8_t byte;
    // A reset makes recv return -1 with ECONNRESET, while an orderly close would return 0. This is
    // what separates drop from close in a script.
    EXPECT_EQ(::recv(fd_, &byte, 1, 0), -1);
    EXPECT_EQ(errno, ECONNRESET);
    ::close(fd_);
    // The same server and port serve the second connection, so an accept after a drop goes on with
    // the script and does not start it again.
    Connect();
    WriteMessage(Message(CmdRelogin));
    EXPECT_EQ(Read(1).size(), 0u) << "an orderly close";
    EXPECT_EQ(server_.Wait(), 0) << Errors();
    EXPECT_NE(Log().find("connection 2 accepted"), std::string::npos);
}

TEST_F(TableServerSession, Socks5RepliesForEachOutcome) {
    // Each case lists the proxy's replies in order. A refusal ends the list early: one reply when
    // the method is refused, two when the user or the connect is. The reply to a connect is ten
    // bytes long, with an IPv4 address and a port in the last six.
    struct Case {
        const char* name;
        const char* step;
        std::vector<uint8_t> auth;  // empty: the proxy picks no authentication
        std::vector<std::vector<uint8_t>> replies;
        bool tunnel;
    } const cases[] = {
        {"no authentication", "socks5 target=10.0.0.7:8000", {},
         {{5, 0}, {5, 0, 0, 1, 127, 0, 0, 1, 0, 0}}, true},
        {"user and password", "socks5 user=ab pass=\"\" target=10.0.0.7:8000", {1, 2, 'a', 'b', 0},
         {{5, 2}, {1, 0}, {5, 0, 0, 1, 127, 0, 0, 1, 0, 0}}, true},
        {"method refused", "socks5 fail=method", {}, {{5, 0xff}}, false},
        {"user refused", "socks5 method=2 fail=auth", {1, 1, 'x', 1, 'y'}, {{5, 2}, {1, 1}}, false},
        {"connect refused", "socks5 fail=connect", {}, {{5, 0}, {5, 5, 0, 1, 0, 0, 0, 0, 0, 0}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A refusal asked for with fail= is the planned outcome, so these scripts go straight to
        // expect-close and still end with status 0.
        StartServer(std::string("accept\n") + c.step + "\n" +
                    (c.tunnel ? "expect cmd=18\nsend cmd=18 p3=1\nexpect-close\n" : "expect-close\n"));
        Connect();
        // A SOCKS5 greeting: version 5 and two methods on offer, 0 for no authentication and 2 for
        // user and password. The proxy's choice comes back in the second byte of its reply.
        Write({5, 2, 0, 2});
        EXPECT_EQ(Read(2), c.replies[0]);
        // Counts the replies already read. The two blocks below run only while one is left, so the
        // client stops talking at the reply that refuses it.
        size_t next = 1;
        if (!c.auth.empty() && next < c.replies.size()) {
            Write(c.auth);
            EXPECT_EQ(Read(2), c.replies[next++]);
        }
        if (next < c.replies.size()) {
            Write({5, 1, 0, 1, 10, 0, 0, 7, 31, 64});
            EXPECT_EQ(Read(c.replies[next].size()), c.replies[next]);
        }
        if (c.tunnel) {
            // From here the same socket carries plain messages, with no framing of the proxy
            // around them.
            WriteMessage(Message(CmdLogin));
            const auto answer = Read(MessageSize);
            ASSERT_EQ(answer.size(), static_cast<size_t>(MessageSize));
            EXPECT_EQ(answer[15], 1);
        }
        ::shutdown(fd_, SHUT_WR);
        EXPECT_EQ(server_.Wait(), 0) << Errors();
        ::close(fd_);
        fd_ = -1;
    }
}

TEST_F(TableServerSession, Socks5CanSplitItsRepliesAndChecksWhatTheClientSends) {
    // The steps after socks5 are not reached: the wrong password below has to end the script.
    StartServer("accept\nsocks5 user=ab pass=cd split=500\nexpect-close\n");
    Connect();
    Write({5, 2, 0, 2});
    // The method reply comes a byte at a time: a single read sees only its first byte.
    EXPECT_EQ(ReadSome(), std::vector<uint8_t>{5});
    // The rest of the two-byte reply. A client that took a single read for the whole reply would
    // have missed this chosen method.
    EXPECT_EQ(Read(1), std::vector<uint8_t>{2});
    // The user ab is right and the password has the right length, two, but ends in x (78) where
    // the script wants d (64). The report gives both as hex bytes.
    Write({1, 2, 'a', 'b', 2, 'c', 'x'});
    EXPECT_EQ(server_.Wait(), 1);
    EXPECT_NE(Errors().find("the password is 63 78, expected 63 64"), std::string::npos) << Errors();
}

}  // namespace
}  // namespace hovk::tools
