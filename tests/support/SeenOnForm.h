// Whether a control is seen where the model puts it: two renderings of its form compared inside
// the control's rectangle. A control the model calls visible can still show nothing (no size,
// no picture, covered, on another form), which only the pixels tell.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Controls.h"
#include "platform/Picture.h"

namespace hovk::test {

// The control's rectangle on its form's rendering, in whole pixels and cut to the rendering;
// empty (right <= left) when nothing of it lies on the rendering.
struct PixelBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Area() const { return std::max(0, right - left) * std::max(0, bottom - top); }
};

inline PixelBox BoxOf(const Control& control, const PictureData& shot) {
    PixelBox box;
    box.left = std::clamp(static_cast<int>(std::lround(control.PixelLeft())), 0, shot.width);
    box.top = std::clamp(static_cast<int>(std::lround(control.PixelTop())), 0, shot.height);
    box.right = std::clamp(static_cast<int>(std::lround(control.PixelLeft() + control.PixelWidth())), 0, shot.width);
    box.bottom = std::clamp(static_cast<int>(std::lround(control.PixelTop() + control.PixelHeight())), 0, shot.height);
    return box;
}

// Whether a person tells two pixels apart: a shade a few steps off (a green mark on the green
// table) does not count.
inline bool Noticeable(uint32_t a, uint32_t b) {
    int difference = 0;
    for (int shift : {0, 8, 16}) difference += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    return difference >= 60;
}

// The share (0..1) of the pixels in `box` that look noticeably different in two renderings of
// one form; 0 when the box is empty.
inline double ChangedShare(const Picture& before, const Picture& after, const PixelBox& box) {
    if (!before || !after || before->width != after->width || before->height != after->height) return 0;
    if (box.Area() == 0) return 0;
    int changed = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            if (Noticeable(before->At(x, y), after->At(x, y))) ++changed;
    return static_cast<double>(changed) / box.Area();
}

// A control just shown at `place` (its rectangle then) is seen: at least `least` of the place
// changed from `before`. Text on a clear background changes only where its strokes are, so
// labels ask for less.
inline void ExpectSeen(const Picture& before, const Picture& shown, const PixelBox& place, double least,
                       const std::string& what) {
    ASSERT_TRUE(before && shown) << what << ": no rendering";
    ASSERT_GT(place.Area(), 0) << what << ": no rectangle on the form";
    EXPECT_GE(ChangedShare(before, shown, place), least)
        << what << ": its place (" << place.left << ", " << place.top << ") to (" << place.right << ", " << place.bottom
        << ") looks as before it was shown";
}

// The control, gone again, no longer shows at `place`: of the pixels its showing changed (its
// footprint), next to none still look as they did while it showed. What lay under it may have
// gone too (a reset clears the tiles as well), so its place need not look as before.
inline void ExpectGone(const Picture& before, const Picture& shown, const Picture& after, const PixelBox& place,
                       const std::string& what) {
    ASSERT_TRUE(before && shown && after) << what << ": no rendering";
    int footprint = 0, left_over = 0;
    for (int y = place.top; y < place.bottom; ++y)
        for (int x = place.left; x < place.right; ++x) {
            if (before->At(x, y) == shown->At(x, y)) continue;
            ++footprint;
            if (after->At(x, y) == shown->At(x, y)) ++left_over;
        }
    EXPECT_LE(left_over, footprint / 20) << what << ": its place (" << place.left << ", " << place.top << ") to ("
                                         << place.right << ", " << place.bottom << ") still shows " << left_over
                                         << " of its " << footprint << " pixels";
}

}  // namespace hovk::test
