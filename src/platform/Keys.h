// Key codes as the game code names them (the desktop's virtual-key numbers).
#pragma once

namespace hovk::Key {

constexpr int Back = 8;
constexpr int Tab = 9;
constexpr int Return = 13;
constexpr int Shift = 16;
constexpr int Control = 17;
constexpr int Alt = 18;
constexpr int Escape = 27;
constexpr int Space = 32;
constexpr int Left = 37;
constexpr int Up = 38;
constexpr int Right = 39;
constexpr int Down = 40;
constexpr int Delete = 46;
constexpr int F1 = 112;
constexpr int F2 = 113;
constexpr int F3 = 114;
constexpr int F4 = 115;
constexpr int F5 = 116;
constexpr int F6 = 117;
// Letters are their upper-case ASCII codes, digits their ASCII codes.
constexpr int Letter(char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

// Shift-state bits passed with key and mouse events.
constexpr int ShiftMask = 1;
constexpr int CtrlMask = 2;
constexpr int AltMask = 4;

}  // namespace hovk::Key

namespace hovk::MouseButton {
constexpr int Left = 1;
constexpr int Right = 2;
constexpr int Middle = 4;
}  // namespace hovk::MouseButton
