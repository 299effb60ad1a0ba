// The skinned frame about the table on large screens: its painting, the close and minimise
// glyphs, the caption strip that drags the window, and what minimising and restoring the
// window do to sound, animations and speech bubbles.
#pragma once

#include <array>
#include <cstdint>

#include "core/Client.h"

namespace hovk {

struct TwipRect {
    float left = 0, top = 0, width = 0, height = 0;
    bool operator==(const TwipRect&) const = default;
};

// One piece of the frame: where it is cut from the skin picture and where it goes on the
// window, both in twips.
struct SkinPiece {
    TwipRect source;
    TwipRect destination;
};

// The eight pieces for a window `width` x `height` twips, in the order they are painted:
// the three of the caption bar, the two side edges, the three of the bottom edge.
std::array<SkinPiece, 8> SkinPieces(float width, float height);

// Gives the window's controls their handlers for the frame and for changes of window state.
void WireFrameEvents(Client& client);

namespace MainForm {
// The glyphs: only element 0 shows and reacts.
void ImgClose_Click(Client& client, int16_t index);
void ImgClose_MouseDown(Client& client, int16_t index, int16_t button, int16_t shift, float x, float y);
void ImgClose_MouseMove(Client& client, int16_t index, int16_t button, int16_t shift, float x, float y);
void ImgClose_MouseUp(Client& client, int16_t index, int16_t button, int16_t shift, float x, float y);
void ImgMin_Click(Client& client, int16_t index);
void ImgMin_MouseDown(Client& client, int16_t index, int16_t button, int16_t shift, float x, float y);
void ImgMin_MouseMove(Client& client, int16_t index, int16_t button, int16_t shift, float x, float y);
void ImgMin_MouseUp(Client& client, int16_t index, int16_t button, int16_t shift, float x, float y);
// The caption strip: a left press drags the window; the pointer over it puts the glyphs out.
void LbMove_MouseDown(Client& client, int16_t button, int16_t shift, float x, float y);
void LbMove_MouseMove(Client& client, int16_t button, int16_t shift, float x, float y);
// The pointer over the frame itself.
void Form_MouseMove(Client& client, int16_t button, int16_t shift, float x, float y);
// After the first showing and every later change of the window's size or state.
void Form_Resize(Client& client);
}  // namespace MainForm

}  // namespace hovk
