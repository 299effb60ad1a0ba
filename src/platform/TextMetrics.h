// Measuring text for auto-sized labels. With a GUI application running, the real font decides;
// headless, an estimate keeps the model usable (CJK characters one em wide, others half).
#pragma once

#include <string>

#include "platform/Controls.h"

namespace hovk {

struct TextSize {
    float width = 0;   // pixels
    float height = 0;  // pixels
};

// `wrap_width_px` > 0 wraps the text at that width; otherwise one line per line break.
TextSize MeasureText(const FontSpec& font, const std::string& utf8_text, float wrap_width_px = 0);

// The pixel size of a font of `points` on the 96-dpi screen the layouts were designed for.
inline float PointsToPixels(float points) { return points * 96.0f / 72.0f; }

}  // namespace hovk
