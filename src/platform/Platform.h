// The platform services one client runs on: clock, loop, randomness, process facts and the
// message box. The program makes one from the real system; a test makes one on virtual time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "platform/Random.h"
#include "platform/SoundDevice.h"

namespace hovk {

struct ScreenSize {
    int width = 1280;
    int height = 1024;
};

struct MessageBoxRecord {
    std::string title;
    std::string text;
};

// Shows a modal message box and returns when the player has closed it. The view installs one;
// without it (tests, no display) the box is only recorded and written to standard error.
using MessageBoxPresenter = std::function<void(const std::string& title, const std::string& text)>;

class Form;

class Platform {
public:
    // A platform on the system clock, seeded from it, playing through the sound card.
    Platform();
    // A platform on the given clock (tests pass a VirtualClock); the generator gets `seed`.
    // Its sound device is a RecordingSoundDevice, so no test plays sound unless it asks to.
    Platform(std::unique_ptr<Clock> clock, uint64_t seed);
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    Clock& clock() { return *clock_; }
    EventLoop& loop() { return loop_; }
    Random& random() { return random_; }
    SoundDevice& sound() { return *sound_; }
    // Puts another device in place of the current one (a test's recording or real device).
    void SetSoundDevice(std::unique_ptr<SoundDevice> device) { sound_ = std::move(device); }
    // The virtual clock, or null when running on real time.
    VirtualClock* virtual_clock() { return clock_->IsVirtual() ? static_cast<VirtualClock*>(clock_.get()) : nullptr; }

    // The command line as the game code reads it: the arguments joined by blanks, trimmed.
    std::string command_line;
    // The folder the program lives in, without a trailing slash.
    std::string program_folder;
    ScreenSize screen;

    // Modal message box with an OK button; also one line `hovk: <title>: <text>` on stderr
    // (`hovk: <text>` when the title is empty or the program's name). A box that a signal to
    // end closed (or that came after one) ends the program for that signal, as the loop would.
    void MessageBox(const std::string& text, const std::string& title);
    MessageBoxPresenter message_box_presenter;
    // The window system's id of the window showing `form`, 0 while it has none; the view
    // installs it.
    std::function<uint64_t(const Form& form)> native_window_of;
    std::vector<MessageBoxRecord> message_boxes;  // every box shown, in order

    // Asks the desktop to open a web page: only an absolute http or https address of printable
    // ASCII with a host; false, with nothing opened or recorded, for anything else. The view
    // installs the opener; without it (tests, no display) the address is only recorded.
    bool OpenUrl(const std::string& url);
    std::function<void(const std::string& url)> url_opener;
    std::vector<std::string> opened_urls;  // every address handed on, in order

    // From now on SIGTERM, SIGHUP and SIGINT (the lobby or the desktop session ending the
    // program, Ctrl-C in a terminal) only wake the loop, which then runs `shut_down` once,
    // however many come, and ends the program with status 128 + the signal's number and a
    // reason naming it; a blocking pause wakes for them too. A SIGHUP or SIGINT ignored by then
    // (as nohup or a script's background job starts a program) stays ignored. The program asks
    // for this first thing; the handlers stay for the process's life.
    void EndOnTerminationSignals();
    std::function<void()> shut_down;
    // Readable once such a signal has come; -1 before EndOnTerminationSignals. A modal wait of
    // the view gives way when it turns readable, so that the loop can end the program.
    int TerminationFd() const;

private:
    // Shuts down and ends the program for the signal the self-pipe holds, if it holds one.
    void EndForWaitingSignal();

    std::unique_ptr<Clock> clock_;
    EventLoop loop_;
    Random random_;
    std::unique_ptr<SoundDevice> sound_;
    EventLoop::WatchId termination_watch_ = 0;
    bool terminating_ = false;
};

inline constexpr char ProgramName[] = "hovk";

// The text on one line of standard error: line breaks become blanks, and a byte that is not
// part of well-formed UTF-8 (a GBK field of the command line, say) becomes `\xNN`, so that
// every line is UTF-8 whatever it quotes.
std::string OneLine(std::string text);
// Writes `hovk: <text>` as one line on standard error: what the program says to whoever
// started it when something goes wrong.
void ReportLine(const std::string& text);
// "SIGTERM", "SIGHUP", "SIGINT", or "signal <n>" for another.
std::string SignalName(int number);
// Joins argv[1..] with blanks and trims blanks at both ends.
std::string JoinCommandLine(int argc, const char* const* argv);
// The folder of the running executable.
std::string ExecutableFolder();
// `HOVK_SCREEN=WxH` when set and valid, else `detected`.
ScreenSize ScreenSizeFromEnvironment(ScreenSize detected);

}  // namespace hovk
