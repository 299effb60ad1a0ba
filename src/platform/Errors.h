// The two ways control leaves a handler abnormally: a run-time error (what checked access
// raises instead of touching memory it should not) and the end of the program.
#pragma once

#include <stdexcept>
#include <string>

namespace hovk {

// Raised where the desktop runtime would raise a run-time error: an index out of range, a
// control that is not loaded. The error traps the game code asks for catch it.
class RuntimeError : public std::runtime_error {
public:
    explicit RuntimeError(const std::string& what, int number = 9) : std::runtime_error(what), number_(number) {}
    int Number() const { return number_; }

private:
    int number_;
};

// Runs one step of a sequence whose steps must each still run when one before it failed: a
// run-time error ends only this step. The end of the program is no error and passes through.
template <class Step>
void SkipOnError(Step&& step) {
    try {
        step();
    } catch (const RuntimeError&) {
    }
}

// Thrown by EndProgram and CloseProgram; unwinds to the loop, which ends the program. Not
// derived from std::exception so that no catch-all for errors swallows it. Every end but the
// player's close of the main window is abnormal: the program says why on standard error and
// exits with a status other than 0, so a person or the lobby can tell it from a normal close.
struct ProgramEnd {
    std::string reason;
    int exit_code = 1;
};

[[noreturn]] inline void EndProgram(std::string reason, int exit_code = 1) {
    throw ProgramEnd{std::move(reason), exit_code};
}

// The normal end: the main window was closed.
[[noreturn]] inline void CloseProgram() { throw ProgramEnd{"the main window was closed", 0}; }

}  // namespace hovk
