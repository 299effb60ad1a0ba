// Drawing frames: colour tables swapped into the strip, transparent frames drawn through
// their masks, composition on the back buffer with the frames' disposals, mirroring and the
// Stretch modes. See GifAnimation.h.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "anigif/GifAnimation.h"

namespace hovk {

namespace {

// Halves go to the even neighbour.
int RoundEven(float value) { return static_cast<int>(std::nearbyint(value)); }

}  // namespace

GifFrame* GifAnimation::FrameAt(int frame) {
    if (frame < 1 || frame > static_cast<int>(Frames.size())) return nullptr;
    return &Frames[frame - 1];
}

void GifAnimation::SetStripColors(const ColorTable& colors, int black_index) {
    std::array<RasterColor, 256> table{};
    std::copy_n(colors.begin(), std::min<size_t>(colors.size(), table.size()), table.begin());
    if (black_index >= 0) table[black_index] = RasterBlack;
    Strip.SetColorTable(table);
}

// The frame turned into its own mask: white where it is transparent, black where it covers.
void GifAnimation::SetStripMaskColors(int white_index) {
    std::array<RasterColor, 256> table{};
    table[white_index] = RasterWhite;
    Strip.SetColorTable(table);
    PaletteIndex = -1;
}

bool GifAnimation::PaintCurrentFrame(int frame, Bitmap& target) {
    const GifFrame* f = FrameAt(frame);
    if (f == nullptr) return false;
    const float sx = Info.ScaleFactorX;
    const float sy = Info.ScaleFactorY;
    const bool scaled = sx != 1.0f || sy != 1.0f;
    if (Back.Empty()) {
        DrawFrame(frame, target, scaled,
                  {RoundEven(f->Left * sx), RoundEven(f->Top * sy), RoundEven(f->Width * sx), RoundEven(f->Height * sy)});
        return true;
    }
    std::vector<uint8_t> saved_mask;
    std::vector<uint8_t> saved_color;
    ComposeFrame(frame, false, saved_mask, saved_color);
    DrawFrame(frame, Back, false, {f->Left, f->Top, f->Width, f->Height});
    DrawFrame(-frame, target, scaled, {0, 0, RoundEven(Info.CanvasWidth * sx), RoundEven(Info.CanvasHeight * sy)});
    // The disposal is applied as soon as the frame is on show, so that the back buffer always
    // holds what the next frame is drawn over.
    if (f->Disposal == 2 || f->Disposal == 3) ComposeFrame(frame, true, saved_mask, saved_color);
    return true;
}

void GifAnimation::DrawFrame(int index, Bitmap& target, bool scaled, const RasterRect& rect) {
    if (rect.width < 1 || rect.height < 1) return;
    auto copy = [&](const Bitmap& source, const RasterRect& from, RasterOp op) {
        if (scaled) {
            StretchBlt(target, rect, source, from, op, StretchMode::Halftone);
        } else {
            BitBlt(target, rect.x, rect.y, rect.width, rect.height, source, from.x, from.y, op);
        }
    };
    if (index < 0) {
        // The canvas through its mask: AND keeps the target where the canvas is transparent and
        // blackens it elsewhere, OR then brings the canvas's colours. Without a mask the canvas
        // covers everything, which is a plain copy.
        const RasterRect canvas{0, 0, Info.CanvasWidth, Info.CanvasHeight};
        if (Mask.Empty()) {
            copy(Back, canvas, RasterOp::Copy);
        } else {
            copy(Mask, canvas, RasterOp::And);
            copy(Back, canvas, RasterOp::Paint);
        }
        return;
    }
    const GifFrame* f = FrameAt(index);
    if (f == nullptr) return;
    const RasterRect source{f->StripX, 0, f->Width, f->Height};
    RasterOp final_op = RasterOp::Copy;
    if (f->HasTransparency) {
        SetStripMaskColors(f->TransparentIndex);
        copy(Strip, source, RasterOp::And);
        final_op = RasterOp::Paint;
    }
    if (f->HasTransparency || f->PaletteRow != PaletteIndex) {
        // A transparent frame's own colour is black here, so that OR leaves the target as the
        // mask left it; the table is then not the row's and must be loaded again next time.
        static const ColorTable NoColors;
        const ColorTable& colors = f->PaletteRow < static_cast<int>(Palettes.size()) ? Palettes[f->PaletteRow] : NoColors;
        SetStripColors(colors, f->HasTransparency ? f->TransparentIndex : -1);
        PaletteIndex = f->HasTransparency ? -1 : f->PaletteRow;
    }
    copy(Strip, source, final_op);
}

void GifAnimation::ComposeFrame(int frame, bool after_draw, std::vector<uint8_t>& saved_mask,
                                std::vector<uint8_t>& saved_color) {
    const GifFrame* f = FrameAt(frame);
    if (f == nullptr || Back.Empty()) return;
    // The frame's lines, and its bytes within a line of each bitmap, clipped to the canvas. A
    // mask line is saved in whole bytes wide enough to cover the frame's last pixel.
    const int top = std::clamp(f->Top, 0, Back.Height());
    const int bottom = std::clamp(f->Top + f->Height, top, Back.Height());
    const int color_from = std::clamp(3 * f->Left, 0, Back.Stride());
    const int color_to = std::clamp(3 * (f->Left + f->Width), color_from, Back.Stride());
    const int mask_from = Mask.Empty() ? 0 : std::clamp(f->Left / 8, 0, Mask.Stride());
    const int mask_to = Mask.Empty() ? 0 : std::clamp((f->Left + f->Width + 7) / 8, mask_from, Mask.Stride());
    const size_t color_bytes = static_cast<size_t>(color_to - color_from);
    const size_t mask_bytes = static_cast<size_t>(mask_to - mask_from);
    const RasterRect area{f->Left, f->Top, f->Width, f->Height};

    if (!after_draw) {
        if (frame == 1) {
            // Every pass through the animation starts from an empty canvas.
            std::fill(Back.Pixels().begin(), Back.Pixels().end(), uint8_t{0});
            std::fill(Mask.Pixels().begin(), Mask.Pixels().end(), uint8_t{0xFF});
        }
        if (f->Disposal == 3) {
            saved_color.resize(color_bytes * (bottom - top));
            saved_mask.resize(mask_bytes * (bottom - top));
            for (int y = top; y < bottom && color_bytes > 0; ++y) {
                std::memcpy(saved_color.data() + (y - top) * color_bytes, Back.Row(y) + color_from, color_bytes);
                if (mask_bytes) std::memcpy(saved_mask.data() + (y - top) * mask_bytes, Mask.Row(y) + mask_from, mask_bytes);
            }
        }
        if (!Mask.Empty()) {
            if (f->HasTransparency) {
                SetStripMaskColors(f->TransparentIndex);
                BitBlt(Mask, f->Left, f->Top, f->Width, f->Height, Strip, f->StripX, 0, RasterOp::And);
            } else {
                FillRect(Mask, area, RasterBlack);
            }
        }
        return;
    }
    if (f->Disposal == 2) {
        // Restore to background: the area becomes transparent.
        FillRect(Back, area, RasterBlack);
        FillRect(Mask, area, RasterWhite);
    } else if (f->Disposal == 3 && saved_color.size() == color_bytes * (bottom - top) &&
               saved_mask.size() == mask_bytes * (bottom - top)) {
        for (int y = top; y < bottom && color_bytes > 0; ++y) {
            std::memcpy(Back.Row(y) + color_from, saved_color.data() + (y - top) * color_bytes, color_bytes);
            if (mask_bytes) std::memcpy(Mask.Row(y) + mask_from, saved_mask.data() + (y - top) * mask_bytes, mask_bytes);
        }
    }
}

void GifAnimation::MirrorStrip(int other_style, bool first_only, bool include_back) {
    int first = 1;
    if (MirrorStyle & FirstFrameMirrored) {
        MirrorStyle &= ~FirstFrameMirrored;
        first = 2;
    }
    const int diff = other_style ^ MirrorStyle;
    if (diff == 0) return;
    const bool horizontal = diff & 1;
    const bool vertical = diff & 2;
    const int last = first_only ? std::min<int>(1, Frames.size()) : static_cast<int>(Frames.size());
    for (int i = first; i <= last; ++i) {
        GifFrame& f = Frames[i - 1];
        const RasterRect place{f.StripX, 0, f.Width, f.Height};
        const RasterRect from{horizontal ? f.StripX + f.Width - 1 : f.StripX, vertical ? f.Height - 1 : 0,
                              horizontal ? -f.Width : f.Width, vertical ? -f.Height : f.Height};
        if (horizontal) f.Left = Info.CanvasWidth - (f.Left + f.Width);
        if (vertical) f.Top = Info.CanvasHeight - (f.Top + f.Height);
        StretchBlt(Strip, place, Strip, from, RasterOp::Copy);
    }
    if (include_back && !Back.Empty()) {
        const RasterRect canvas{0, 0, Info.CanvasWidth, Info.CanvasHeight};
        const RasterRect from{horizontal ? Info.CanvasWidth - 1 : 0, vertical ? Info.CanvasHeight - 1 : 0,
                              horizontal ? -Info.CanvasWidth : Info.CanvasWidth,
                              vertical ? -Info.CanvasHeight : Info.CanvasHeight};
        StretchBlt(Back, canvas, Back, from, RasterOp::Copy);
        StretchBlt(Mask, canvas, Mask, from, RasterOp::Copy);
    }
}

void GifAnimation::CalcDestRect(int& width, int& height, float& scale_x, float& scale_y) const {
    if (CurrentFrame == 0) return;
    const float sx = static_cast<float>(width) / static_cast<float>(Info.CanvasWidth);
    const float sy = static_cast<float>(height) / static_cast<float>(Info.CanvasHeight);
    auto keep_proportions = [&](float scale) {
        scale_x = scale_y = scale;
        width = RoundEven(Info.CanvasWidth * scale);
        height = RoundEven(Info.CanvasHeight * scale);
    };
    switch (StretchMode) {
    case 0:  // actual size, clipped by the control
        scale_x = scale_y = 1.0f;
        width = std::min(width, Info.CanvasWidth);
        height = std::min(height, Info.CanvasHeight);
        break;
    case 1:  // fit, keeping proportions
        keep_proportions(std::min(sx, sy));
        break;
    case 2:  // fill
        scale_x = sx;
        scale_y = sy;
        break;
    case 3:  // fit, but never enlarged
        keep_proportions(sx > 1.0f && sy > 1.0f ? 1.0f : std::min(sx, sy));
        break;
    case 4:  // actual size, the control follows
        scale_x = scale_y = 1.0f;
        width = Info.CanvasWidth;
        height = Info.CanvasHeight;
        break;
    default: break;
    }
}

}  // namespace hovk
