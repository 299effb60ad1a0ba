// The fixture of the tests that play the staged client on an X display of their own, as a
// person would: the display, the client's table on it, the table server's script played
// against the client, and waits for what the table shows.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Rig.h"
#include "XTable.h"
#include "media/PictureResources.h"

namespace hovk::testing {

// A script of the end-to-end tests' own folder.
inline std::string CaseScript(const std::string& name) { return std::string(HOVK_E2E_SCRIPTS) + "/" + name; }

// The rectangle (x, y, width, height) of a picture, its pixels as they are.
inline PictureData PicturePart(const PictureData& picture, int x, int y, int width, int height) {
    PictureData part;
    part.width = width;
    part.height = height;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) part.pixels.push_back(picture.At(x + column, y + row));
    return part;
}

// The table under a design rectangle as it shows with nothing on it; empty when the table's
// picture cannot be had.
inline PictureData BareTable(int x, int y, int width, int height) {
    const Picture table = LayoutPicture("MainForm.Pic1");
    return table ? PicturePart(*table, x, y, width, height) : PictureData{};
}

class XTableTest : public ::testing::Test, public Rig {
protected:
    // A screen larger than the design, where the client's window is framed, or one of the
    // design's size, which the window fills unframed at (0, 0).
    enum class Screen { Large, DesignSized };

    explicit XTableTest(Screen screen = Screen::Large) : screen_(screen) {}

    void SetUp() override {
        const bool design = screen_ == Screen::DesignSized;
        ASSERT_TRUE(x_.Start(folder_.Path(), design ? XDisplay::DesignWidth : XDisplay::Width,
                             design ? XDisplay::DesignHeight : XDisplay::Height))
            << "no free X display from :100 up";
        display_ = x_.Name();
        table_ = XTable(display_, design ? XTable::ScreenSized : XTable::Framed);
    }
    void TearDown() override {
        EndLobby();  // before the display goes
    }

    // The script against the client on this test's display, once the client's window shows.
    void StartTable(const std::string& script, const std::vector<std::string>& sets = {}) {
        const int port = StartServer(script, sets);
        ASSERT_NE(port, 0);
        StartLobby({"--server-port", std::to_string(port)});
        ASSERT_TRUE(table_.FindWindow(60s)) << ReadBytes(folder_.File("client.err"));
    }

    // Waits until the design rectangle no longer looks like the bare table: something shows
    // there (a tile, a portrait).
    bool WaitForSomethingAt(int x, int y, int width, int height, std::chrono::milliseconds limit = 60s) const {
        const PictureData bare = BareTable(x, y, width, height);
        if (bare.pixels.empty()) return false;
        return WaitFor([&] { return table_.Likeness(x, y, bare) < 0.5; }, limit, 100ms);
    }
    // Waits until the design rectangle shows the bare table, nothing lying on it.
    bool WaitForBareTable(int x, int y, int width, int height, std::chrono::milliseconds limit = 60s) const {
        return table_.WaitForPicture(x, y, BareTable(x, y, width, height), limit);
    }

    XDisplay x_;
    XTable table_{""};

private:
    Screen screen_;
};

}  // namespace hovk::testing
