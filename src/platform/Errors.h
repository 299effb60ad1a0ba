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

// Thrown by EndProgram; unwinds to the loop, which ends the program. Not derived from
// std::exception so that no catch-all for errors swallows it.
struct ProgramEnd {
    std::string reason;
    int exit_code = 0;
};

[[noreturn]] inline void EndProgram(std::string reason, int exit_code = 0) {
    throw ProgramEnd{std::move(reason), exit_code};
}

}  // namespace hovk
