// The client on an X display of its test's own (Xvfb), seen through screenshots and played
// with xdotool at the table's design coordinates: a test waits until a screenshot shows the
// control it means to click, then clicks it, as a person would.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Picture.h"
#include "support/TempFolder.h"
#include "support/ToolProcess.h"

namespace hovk::testing {

// Runs a shell command; its standard output, or nothing when it failed.
inline std::optional<std::string> CommandOutput(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    if (::pclose(pipe) != 0) return std::nullopt;
    return out;
}

// Xvfb at 1280 x 1024, or the screen size asked for, on the first display number from :100 up
// that is free. A lock file per number keeps tests that start at the same moment apart; a
// number some other X server holds is passed over when that server refuses to start there.
class XDisplay {
public:
    static constexpr int Width = 1280, Height = 1024;
    // A screen of exactly the table's design size: the client's window then fills it, unframed.
    static constexpr int DesignWidth = 1024, DesignHeight = 768;

    XDisplay() = default;
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;
    ~XDisplay() { Stop(); }

    bool Start(const std::string& log_folder, int width = Width, int height = Height) {
        using namespace std::chrono_literals;
        for (int number = 100; number < 200; ++number) {
            const std::string lock = "/tmp/hovk-xvfb-" + std::to_string(number) + ".lock";
            lock_fd_ = ::open(lock.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
            if (lock_fd_ < 0) continue;
            if (::flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
                ReleaseLock();
                continue;
            }
            const std::string name = ":" + std::to_string(number);
            xvfb_ = std::make_unique<ToolProcess>();
            xvfb_->Start("/usr/bin/Xvfb",
                         {name, "-screen", "0", std::to_string(width) + "x" + std::to_string(height) + "x24",
                          "-nolisten", "tcp", "-noreset"},
                         "/dev/null", log_folder + "/xvfb" + name.substr(1) + ".log");
            // Ready once its socket answers and the display's lock names this very server,
            // not another one that held the number before.
            const pid_t pid = xvfb_->Pid();
            bool exited = false;
            const bool ready = WaitFor([&] {
                if (xvfb_->Wait(std::chrono::milliseconds(0))) {
                    exited = true;
                    return true;
                }
                return ServerLockPid(number) == pid && Answers(number);
            }, 20s) && !exited;
            if (ready) {
                name_ = name;
                return true;
            }
            Stop();
        }
        return false;
    }

    // ":100"
    const std::string& Name() const { return name_; }

    // Ends the server, as a desktop session that goes away does: its clients lose the display.
    void Stop() {
        if (xvfb_ && xvfb_->Pid() > 0) {
            // Asked to end, Xvfb removes its socket and lock; killed, it would leave them behind.
            ::kill(xvfb_->Pid(), SIGTERM);
            xvfb_->Wait(std::chrono::seconds(10));
        }
        xvfb_.reset();
        name_.clear();
        ReleaseLock();
    }

private:
    static pid_t ServerLockPid(int number) {
        const std::string text = ReadBytes("/tmp/.X" + std::to_string(number) + "-lock");
        return text.empty() ? 0 : static_cast<pid_t>(std::atol(text.c_str()));
    }
    static bool Answers(int number) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "/tmp/.X11-unix/X%d", number);
        const bool answers = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return answers;
    }
    void ReleaseLock() {
        if (lock_fd_ >= 0) ::close(lock_fd_);
        lock_fd_ = -1;
    }

    int lock_fd_ = -1;
    std::unique_ptr<ToolProcess> xvfb_;
    std::string name_;
};

// A rectangle of the screen as 8-bit RGB.
struct Shot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// The client's table on a display: where its window lies, screenshots of parts of the table
// and clicks on it, both in pixels of the 1024 x 768 design (the large layout draws at scale 1).
class XTable {
public:
    // The main window and the table picture `Pic1` inside it, where the client places them.
    static constexpr int WindowWidth = 1040, WindowHeight = 796;
    static constexpr int TableLeft = 8, TableTop = 20;

    // The main window's size and the table's place in it: framed on a screen larger than the
    // design, the whole screen on one of the design's size.
    struct MainLayout {
        int window_width, window_height, table_left, table_top;
    };
    static constexpr MainLayout Framed{WindowWidth, WindowHeight, TableLeft, TableTop};
    static constexpr MainLayout ScreenSized{XDisplay::DesignWidth, XDisplay::DesignHeight, 0, 0};

    explicit XTable(std::string display, MainLayout layout = Framed) : display_(std::move(display)), layout_(layout) {}

    // Where a window of the client lies on the screen, in screen pixels.
    struct Geometry {
        long id = 0;
        int x = 0, y = 0, width = 0, height = 0;
    };

    // Waits until the client's main window is mapped and drawn, and takes where it lies. Mapped
    // but not drawn yet, it shows the screen's black, which a test would take for something
    // shown on the table, and a click there comes before the table is ready for it.
    bool FindWindow(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        const auto main = WaitForWindow(layout_.window_width, layout_.window_height, limit);
        if (!main) return false;
        window_id_ = main->id;
        window_x_ = main->x;
        window_y_ = main->y;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        return WaitFor([&] {
            const auto shot = GrabScreen(window_x_, window_y_, layout_.window_width, layout_.window_height);
            if (!shot) return false;
            for (size_t i = 3; i < shot->rgb.size(); ++i)
                if (shot->rgb[i] != shot->rgb[i % 3]) return true;
            return false;
        }, std::max(left, std::chrono::milliseconds(0)), std::chrono::milliseconds(100));
    }
    // Where FindWindow found the main window, in screen pixels.
    Geometry MainWindow() const {
        return {window_id_, window_x_, window_y_, layout_.window_width, layout_.window_height};
    }

    // Waits until a window of the client of that size shows (every window of the client takes
    // its caption, or the program's name when it has none); where it lies.
    std::optional<Geometry> WaitForWindow(int width, int height, std::chrono::milliseconds limit) const {
        std::optional<Geometry> found;
        WaitFor([&] {
            for (const Geometry& window : VisibleWindows())
                if (window.width == width && window.height == height) found = window;
            return found.has_value();
        }, limit, std::chrono::milliseconds(200));
        return found;
    }

    // The client's mapped windows titled `title` (a form's caption, letter for letter), off
    // screen ones included, wherever they lie.
    std::vector<Geometry> WindowsTitled(const std::string& title) const { return VisibleWindows(ExactName(title)); }
    // Waits until a window titled `title` is mapped and `wanted` holds for where it lies.
    std::optional<Geometry> WaitForWindowTitled(const std::string& title, const std::function<bool(const Geometry&)>& wanted,
                                                std::chrono::milliseconds limit) const {
        std::optional<Geometry> found;
        WaitFor([&] {
            for (const Geometry& window : WindowsTitled(title))
                if (wanted(window)) found = window;
            return found.has_value();
        }, limit, std::chrono::milliseconds(50));
        return found;
    }
    // Waits until some mapped window of the client lies at (x, y) in screen pixels with that
    // size, whatever its title.
    std::optional<Geometry> WaitForWindowAt(int x, int y, int width, int height, std::chrono::milliseconds limit) const {
        std::optional<Geometry> found;
        WaitFor([&] {
            for (const Geometry& window : VisibleWindows("."))
                if (window.x == x && window.y == y && window.width == width && window.height == height) found = window;
            return found.has_value();
        }, limit, std::chrono::milliseconds(50));
        return found;
    }
    // Where the window lies now; nothing once it is gone.
    std::optional<Geometry> WindowGeometry(long id) const {
        const auto shell = CommandOutput(Env() + "xdotool getwindowgeometry --shell " + std::to_string(id) + " 2>/dev/null");
        if (!shell) return std::nullopt;
        return Geometry{id, Value(*shell, "X"), Value(*shell, "Y"), Value(*shell, "WIDTH"), Value(*shell, "HEIGHT")};
    }

    // The window's opacity 0..255 as its _NET_WM_WINDOW_OPACITY says (0xFFFFFFFF is opaque),
    // 255 while it has none; nothing when the window cannot be read.
    std::optional<int> Opacity(long id) const {
        const auto out = Property(id, "_NET_WM_WINDOW_OPACITY");
        if (!out) return std::nullopt;
        const size_t equals = out->find(" = ");
        if (equals == std::string::npos) return 255;  // "not found."
        const double value = std::strtod(out->c_str() + equals + 3, nullptr);
        return static_cast<int>(std::lround(value * 255.0 / 4294967295.0));
    }
    // xprop's line for one property of the window ("NAME(TYPE) = value", or "NAME:  not
    // found."); nothing when the window cannot be read.
    std::optional<std::string> Property(long id, const std::string& name) const {
        return CommandOutput(Env() + "xprop -id " + std::to_string(id) + " " + name + " 2>/dev/null");
    }
    // The atoms of the window's _NET_WM_STATE ("_NET_WM_STATE_ABOVE", ...), and the state its
    // WM_STATE names ("Normal", "Iconic"; empty without one, as when no window manager runs).
    std::vector<std::string> NetWmState(long id) const {
        std::vector<std::string> atoms;
        const auto out = Property(id, "_NET_WM_STATE");
        if (!out || out->find(" = ") == std::string::npos) return atoms;
        std::string rest = out->substr(out->find(" = ") + 3);
        for (size_t start = 0, end; start < rest.size(); start = end + 1) {
            end = rest.find_first_of(", \n", start);
            if (end == std::string::npos) end = rest.size();
            if (end > start) atoms.push_back(rest.substr(start, end - start));
        }
        return atoms;
    }
    std::string WmState(long id) const {
        const auto out = Property(id, "WM_STATE");
        if (!out) return "";
        const std::string key = "window state: ";
        const size_t at = out->find(key);
        if (at == std::string::npos) return "";
        const size_t end = out->find('\n', at);
        return out->substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
    }

    // The extents of the window's bounding shape as `xwininfo -shape` gives them, relative to
    // the window; an unshaped window's are its own rectangle.
    struct ShapeExtents {
        int x = 0, y = 0, width = 0, height = 0;
    };
    std::optional<ShapeExtents> BoundingShape(long id) const {
        const auto out = CommandOutput(Env() + "xwininfo -shape -id " + std::to_string(id) + " 2>/dev/null");
        if (!out) return std::nullopt;
        // "Window shape extents:  207x104+0+0", or "No window shape defined".
        const size_t at = out->find("Window shape extents:");
        if (at == std::string::npos) {
            const auto whole = WindowGeometry(id);
            if (!whole || out->find("No window shape defined") == std::string::npos) return std::nullopt;
            return ShapeExtents{0, 0, whole->width, whole->height};
        }
        ShapeExtents e;
        if (std::sscanf(out->c_str() + at, "Window shape extents: %dx%d+%d+%d", &e.width, &e.height, &e.x, &e.y) != 4)
            return std::nullopt;
        return e;
    }

    // Waits until the main window has the keyboard. Type and Key wait for it themselves.
    bool WaitForFocus(std::chrono::milliseconds limit) const {
        return WaitFor([&] { return HasKeyboard(); }, limit, std::chrono::milliseconds(100));
    }

    // The screen over the design rectangle (x, y, width, height), or nothing when the
    // screenshot failed.
    std::optional<Shot> Grab(int x, int y, int width, int height) const {
        return GrabScreen(ScreenX(x), ScreenY(y), width, height);
    }
    // The same over a rectangle in screen pixels.
    std::optional<Shot> GrabScreen(int x, int y, int width, int height) const {
        char geometry[64];
        std::snprintf(geometry, sizeof geometry, "%dx%d+%d+%d", width, height, x, y);
        const auto raw = CommandOutput("import -display " + display_ + " -window root -crop " + geometry +
                                       " +repage -depth 8 rgb:- 2>/dev/null");
        if (!raw || raw->size() != static_cast<size_t>(width) * height * 3) return std::nullopt;
        return Shot{width, height, std::vector<uint8_t>(raw->begin(), raw->end())};
    }

    // The share of the picture's opaque pixels that the screen shows at (x, y), each colour
    // within a small tolerance.
    double Likeness(int x, int y, const PictureData& picture) const {
        const auto match = Match(x, y, picture);
        return !match || match->opaque == 0 ? 0 : static_cast<double>(match->alike) / match->opaque;
    }
    // The picture's opaque pixels that the screen at (x, y) does not show, within the same
    // tolerance; -1 when the screenshot failed.
    int DifferingPixels(int x, int y, const PictureData& picture) const {
        const auto match = Match(x, y, picture);
        return match ? match->opaque - match->alike : -1;
    }

    // Waits until the screen shows `picture` at (x, y).
    bool WaitForPicture(int x, int y, const PictureData& picture, std::chrono::milliseconds limit) const {
        return WaitFor([&] { return Likeness(x, y, picture) >= 0.9; }, limit, std::chrono::milliseconds(100));
    }

    // Waits until the screen over the rectangle of `before` (taken at x, y) differs from it in
    // at least `pixels` pixels: more than a blinking caret makes.
    bool WaitForChange(int x, int y, const Shot& before, std::chrono::milliseconds limit, int pixels = 60) const {
        return WaitFor([&] {
            const auto now = Grab(x, y, before.width, before.height);
            if (!now) return false;
            int changed = 0;
            for (size_t i = 0; i < now->rgb.size(); i += 3)
                changed += now->rgb[i] != before.rgb[i] || now->rgb[i + 1] != before.rgb[i + 1] ||
                           now->rgb[i + 2] != before.rgb[i + 2];
            return changed >= pixels;
        }, limit, std::chrono::milliseconds(100));
    }

    // A press and release of `button` (1 left, 3 right) at the design point (x, y).
    bool Click(double x, double y, int button = 1) const { return Run(MoveTo(x, y) + " click " + std::to_string(button)); }
    // Only the press at (x, y), or only the release where the pointer is now, of `button`.
    bool Press(double x, double y, int button) const { return Run(MoveTo(x, y) + " mousedown " + std::to_string(button)); }
    bool Release(int button) const { return Run("xdotool mouseup " + std::to_string(button)); }
    // Only a move of the pointer to (x, y), buttons as they are.
    bool Hover(double x, double y) const { return Run(MoveTo(x, y)); }
    // Keys go where the keyboard is, as a person's do, so each of these waits until the main
    // window has it: keys sent before then go to another window or nowhere. Each fails the
    // test with a message when the keyboard never comes, and returns false.
    //
    // Text typed into the control that has the focus; letters and digits only. Typing moves no
    // keyboard: if it has left the window by the last letter, a window that took it meanwhile
    // may have taken some of the text.
    bool Type(const std::string& text) const {
        if (!AwaitKeyboard("type " + text) || !Run("xdotool type --delay 20 " + text)) return false;
        if (HasKeyboard()) return true;
        ADD_FAILURE() << "the keyboard left the client's main window while \"" << text << "\" was typed; "
                      << KeyboardHolder();
        return false;
    }
    // Keys by their X names, separated by blanks ("F1", "Left Left BackSpace").
    bool Key(const std::string& names) const { return AwaitKeyboard("key " + names) && Run("xdotool key " + names); }

private:
    struct PixelMatch {
        int opaque = 0, alike = 0;
    };
    std::optional<PixelMatch> Match(int x, int y, const PictureData& picture) const {
        const auto shot = Grab(x, y, picture.width, picture.height);
        if (!shot) return std::nullopt;
        PixelMatch match;
        for (int row = 0; row < picture.height; ++row) {
            for (int column = 0; column < picture.width; ++column) {
                const uint32_t argb = picture.At(column, row);
                if ((argb >> 24) == 0) continue;
                ++match.opaque;
                const uint8_t* rgb = &shot->rgb[(static_cast<size_t>(row) * shot->width + column) * 3];
                const int want[3] = {static_cast<int>(argb >> 16 & 0xFF), static_cast<int>(argb >> 8 & 0xFF),
                                     static_cast<int>(argb & 0xFF)};
                bool near = true;
                for (int c = 0; c < 3; ++c) near = near && std::abs(rgb[c] - want[c]) <= 24;
                match.alike += near;
            }
        }
        return match;
    }
    std::string Env() const { return "DISPLAY=" + display_ + " "; }
    // A minute, as the rig gives a busy machine for each step of the start.
    static constexpr std::chrono::seconds KeyboardWait{60};
    bool HasKeyboard() const {
        const auto focus = CommandOutput(Env() + "xdotool getwindowfocus 2>/dev/null");
        return focus && std::atol(focus->c_str()) == window_id_;
    }
    bool AwaitKeyboard(const std::string& keys) const {
        if (WaitFor([&] { return HasKeyboard(); }, KeyboardWait, std::chrono::milliseconds(100))) return true;
        ADD_FAILURE() << "the client's main window never took the keyboard in " << KeyboardWait.count()
                      << " s, so \"xdotool " << keys << "\" was not sent; " << KeyboardHolder();
        return false;
    }
    // Which window has the keyboard, for a failure's message. X names no window for the focus
    // 0 (none) or 1 (whatever window the pointer is in); the root window gets it back when the
    // window that had it goes, and keeps what is typed then.
    std::string KeyboardHolder() const {
        const auto focus = CommandOutput(Env() + "xdotool getwindowfocus -f 2>/dev/null");
        const long id = focus ? std::atol(focus->c_str()) : -1;
        if (id < 0) return "where the keyboard is could not be read";
        if (id == 0) return "no window has the keyboard";
        if (id == 1) return "the keyboard follows the pointer, no window took it";
        // "xwininfo: Window id: 1293 (the root window) ..."
        const std::string root = CommandOutput(Env() + "xwininfo -root -int 2>/dev/null").value_or("");
        const size_t at = root.find("Window id: ");
        if (at != std::string::npos && std::atol(root.c_str() + at + 11) == id)
            return "the root window has the keyboard: keys typed now reach no program";
        std::string name = CommandOutput(Env() + "xdotool getwindowname " + std::to_string(id) + " 2>/dev/null").value_or("");
        while (!name.empty() && name.back() == '\n') name.pop_back();
        return "window " + std::to_string(id) + " \"" + name + "\" has the keyboard, the main window is " +
               std::to_string(window_id_);
    }
    // A move that waits until the pointer is there. xdotool waits many seconds on a move to
    // where the pointer already is, so it steps a pixel aside first.
    std::string MoveTo(double x, double y) const {
        const std::string to = std::to_string(ScreenX(x)) + " " + std::to_string(ScreenY(y));
        return "xdotool mousemove " + std::to_string(ScreenX(x) + 1) + " " + std::to_string(ScreenY(y)) +
               " mousemove --sync " + to;
    }
    // A pattern for xdotool's --name that matches `title` alone.
    static std::string ExactName(const std::string& title) {
        std::string pattern = "^";
        for (char ch : title) {
            if (std::string_view("\\^$.|?*+()[]{}").find(ch) != std::string_view::npos) pattern += '\\';
            pattern += ch;
        }
        return pattern + "$";
    }
    // The client's mapped windows whose title matches `name_pattern`; the program's name is
    // the title of those without a caption. Single quotes would end the shell's quoting.
    std::vector<Geometry> VisibleWindows(const std::string& name_pattern = "^hovk$") const {
        std::vector<Geometry> windows;
        if (name_pattern.find('\'') != std::string::npos) return windows;
        const auto ids = CommandOutput(Env() + "xdotool search --onlyvisible --name '" + name_pattern + "' 2>/dev/null");
        if (!ids) return windows;
        size_t start = 0;
        for (size_t end; (end = ids->find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string id = ids->substr(start, end - start);
            const auto shell = CommandOutput(Env() + "xdotool getwindowgeometry --shell " + id);
            if (!shell) continue;
            windows.push_back({std::atol(id.c_str()), Value(*shell, "X"), Value(*shell, "Y"), Value(*shell, "WIDTH"),
                               Value(*shell, "HEIGHT")});
        }
        return windows;
    }
    bool Run(const std::string& command) const { return CommandOutput(Env() + command + " 2>&1").has_value(); }
    int ScreenX(double x) const { return window_x_ + layout_.table_left + static_cast<int>(std::lround(x)); }
    int ScreenY(double y) const { return window_y_ + layout_.table_top + static_cast<int>(std::lround(y)); }
    static int Value(const std::string& shell, const std::string& key) {
        const size_t at = shell.find(key + "=");
        return at == std::string::npos ? -1 : std::atoi(shell.c_str() + at + key.size() + 1);
    }

    std::string display_;
    MainLayout layout_;
    long window_id_ = 0;
    int window_x_ = 0, window_y_ = 0;
};

}  // namespace hovk::testing
