// What the table tests share: a client on virtual time with the lobby's window open, its
// table laid out for a scale as start-up leaves it, and the stacking order of its tile images.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "media/PictureResources.h"
#include "media/Sound.h"
#include "support/ClientTest.h"
#include "table/TableLayout.h"

namespace hovk::test {

inline constexpr float FullScale = 1.0f;
inline constexpr float SmallScale = 0.78125f;

// The name of a case of a test run at both scales.
inline std::string ScaleName(const ::testing::TestParamInfo<float>& info) {
    return info.param == FullScale ? "Full" : "Small";
}

class TableTest : public ClientTest {
protected:
    // The table as start-up leaves it for `scale`: picture tables, sound paths, both layout
    // passes, the table picture's size, and a distinct picture in each dice holder.
    void LayOutTable(float scale) {
        GameState& s = state();
        s.ScaleX = s.ScaleY = scale;
        s.LobbyTitle = "Brellwick山庄";
        BuildPictureTables(client_);
        InitSoundFiles(client_);
        LayoutTablePanels(client_);
        LayoutTableIndicators(client_);
        MainWindow& m = main();
        const float width = 1024 * scale * TwipsPerPixel, height = 768 * scale * TwipsPerPixel;
        if (m.Pic1.Width() == 0) m.Pic1.Move(0, 0, width, height);
        if (m.Width() == 0) m.Move(0, 0, width, height);
        for (int k = 0; k <= 15; ++k) m.SZ_Image[k].SetPicture(DicePicture(k));
    }

    // Dice holder k's picture: the faces 1..6 (k 0..5) 50 x 56, the tumbling frames 45.. wide.
    Picture DicePicture(int k) {
        while (static_cast<int>(dice_pictures_.size()) <= k) {
            const int n = static_cast<int>(dice_pictures_.size());
            dice_pictures_.push_back(MakeSolidPicture(n < 6 ? 50 : 45 + n - 6, 56, 0xFF000000u | (n * 0x0F0F0F)));
        }
        return dice_pictures_[static_cast<size_t>(k)];
    }

    // Where each tile image stands in the table's painting order (higher is in front).
    std::vector<int> TileStacking() {
        std::vector<int> at(112, -1);
        const std::vector<Control*> order = main().Pic1.PaintOrder();
        for (size_t p = 0; p < order.size(); ++p)
            if (order[p]->Name() == "MJ_Image" && order[p]->Index() >= 0) at[static_cast<size_t>(order[p]->Index())] = static_cast<int>(p);
        return at;
    }

    std::vector<Picture> dice_pictures_;
};

}  // namespace hovk::test
