// The table drawn for a person to look at: the main window with its own pictures at a scale,
// and the PNG rendered from it beside the test program. The caller holds a QtView, which the
// pictures need.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/MainWindow.h"
#include "media/PictureResources.h"
#include "platform/QtView.h"

namespace hovk::test {

// The window's own pictures (the small table's backdrop at a small scale), then `lay_out`, which
// lays the table out for `scale`, then the window and the table picture at the table's size:
// the layout sizes them only when they have no size yet.
template <class LayOut>
void DressTableForPicture(MainWindow& m, float scale, LayOut&& lay_out) {
    ApplyLayoutPictures(m);
    if (scale < 1) m.Pic1.SetPicture(m.Pic2.GetPicture());
    lay_out();
    const float width = 1024 * scale * TwipsPerPixel, height = 768 * scale * TwipsPerPixel;
    m.Move(0, 0, width, height);
    m.Pic1.Move(0, 0, width, height);
}

// Renders the window into `name` and hides it, so the view closes without it.
inline void SaveTablePicture(MainWindow& m, const std::string& name) {
    EXPECT_TRUE(RenderFormToPng(m, name));
    std::printf("screenshot: %s\n", name.c_str());
    m.Hide();
}

}  // namespace hovk::test
