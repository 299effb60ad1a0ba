// The picture-id tables on both layouts, the compiled-in pictures with their sizes, the loads
// into controls, the tile painter's guards and the pictures stored with window layouts.
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QBuffer>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "anigif/GifStream.h"
#include "core/Client.h"
#include "core/TileCode.h"
#include "media/PictureResources.h"
#include "platform/ControlArray.h"
#include "platform/Platform.h"
#include "support/ClientTest.h"
#include "support/TempFolder.h"

namespace hovk {
namespace {

// Equals 25/32, which a float holds exactly. It is also 800/1024, the ratio of the widths of
// MainForm.Pic2 and MainForm.Pic1 checked further down.
constexpr float SmallScale = 0.78125f;

// Tests that read the picture tables or call PaintTile must call BuildTables first, because
// PaintTile takes an index into TilePictures and not a picture id. Loads by id need no tables.
class PictureResourcesTest : public test::ClientTest {
protected:
    void BuildTables(float scale) {
        // The scales go in before the build because the build picks the ids of the bar buttons and
        // the compass by them. Tests call this twice on one client, so a second build has to
        // replace the entries of the first.
        client_.state.ScaleX = client_.state.ScaleY = scale;
        BuildPictureTables(client_);
    }
};

// ---- The tables -----------------------------------------------------------------------------

struct TableCase {
    const char* name;
    // Looks the entry up at the moment of the check, so one case serves both layouts. The lambdas
    // spell out their reference return type: without it they would return a copy, and the
    // reference handed on by std::function would dangle.
    std::function<const std::string&(const GameState&)> entry;
    // The two ids are equal where the layout makes no difference. For the chat button they are 103
    // and 381.
    int full_id;
    int small_id;
};

TEST_F(PictureResourcesTest, TablesHoldTheIdsOfEachLayout) {
    // The cases sit at the ends of tables and where numbering jumps. Tile entries 0 to 179 are id
    // 201 + index, and from 180 on 501 + (index - 180), so entry 224 is 545. Action entries go
    // from 149 at index 8 to 153 at index 9, and portraits from 200 at index 9 to 401 at index 10.
    // Id 161 stands in two tables, as the last action and as die face 1.
    const TableCase cases[] = {
        {"send button", [](const GameState& s) -> const std::string& { return s.ButtonPictures[0]; }, 101, 101},
        {"send lit", [](const GameState& s) -> const std::string& { return s.ButtonPictures[1]; }, 102, 102},
        {"chat button", [](const GameState& s) -> const std::string& { return s.ButtonPictures[2]; }, 103, 381},
        {"continue", [](const GameState& s) -> const std::string& { return s.ButtonPictures[6]; }, 107, 385},
        {"exit lit", [](const GameState& s) -> const std::string& { return s.ButtonPictures[19]; }, 120, 398},
        {"bird", [](const GameState& s) -> const std::string& { return s.BirdPictures[0]; }, 123, 123},
        {"east in view 0", [](const GameState& s) -> const std::string& { return s.TilePictures[0]; }, 201, 201},
        {"standing back view 4", [](const GameState& s) -> const std::string& { return s.TilePictures[151]; }, 352, 352},
        {"last face", [](const GameState& s) -> const std::string& { return s.TilePictures[179]; }, 380, 380},
        {"first flower", [](const GameState& s) -> const std::string& { return s.TilePictures[180]; }, 501, 501},
        {"ninth flower slot view 4", [](const GameState& s) -> const std::string& { return s.TilePictures[224]; }, 545, 545},
        {"chi", [](const GameState& s) -> const std::string& { return s.ActionPictures[0]; }, 141, 141},
        {"kong third", [](const GameState& s) -> const std::string& { return s.ActionPictures[8]; }, 149, 149},
        {"ting", [](const GameState& s) -> const std::string& { return s.ActionPictures[9]; }, 153, 153},
        {"last action", [](const GameState& s) -> const std::string& { return s.ActionPictures[17]; }, 161, 161},
        {"die face 1", [](const GameState& s) -> const std::string& { return s.DicePictures[0]; }, 161, 161},
        {"last tumble", [](const GameState& s) -> const std::string& { return s.DicePictures[15]; }, 176, 176},
        {"chi word", [](const GameState& s) -> const std::string& { return s.ClaimWordPictures[0]; }, 183, 183},
        {"hu word", [](const GameState& s) -> const std::string& { return s.ClaimWordPictures[7]; }, 190, 190},
        {"male 10", [](const GameState& s) -> const std::string& { return s.AvatarPictures[9]; }, 200, 200},
        {"female 1", [](const GameState& s) -> const std::string& { return s.AvatarPictures[10]; }, 401, 401},
        {"dialect", [](const GameState& s) -> const std::string& { return s.DialogButtonPictures[7]; }, 137, 137},
        {"compass 0", [](const GameState& s) -> const std::string& { return s.CompassPictures[0]; }, 565, 126},
        {"compass 3", [](const GameState& s) -> const std::string& { return s.CompassPictures[3]; }, 568, 129},
        {"spare", [](const GameState& s) -> const std::string& { return s.SparePictures[2]; }, 417, 417},
        {"penalty", [](const GameState& s) -> const std::string& { return s.PenaltyBubblePictures[0]; }, 418, 418},
        {"flower bubble", [](const GameState& s) -> const std::string& { return s.FlowerBubblePictures[2]; }, 564, 564},
        {"flower kong bubble", [](const GameState& s) -> const std::string& { return s.FlowerKongBubblePictures[0]; }, 569, 569},
        {"photo", [](const GameState& s) -> const std::string& { return s.PhotoPictures[5]; }, 875, 875},
        {"icon", [](const GameState& s) -> const std::string& { return s.IconPictures[12]; }, 862, 862},
    };
    // The small tables are built over the full ones on the same client, so an entry left over from
    // the first pass would fail in the second.
    for (float scale : {1.0f, SmallScale}) {
        BuildTables(scale);
        for (const TableCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (scale == 1.0f ? " (full)" : " (small)"));
            EXPECT_EQ(PictureId(c.entry(client_.state)), scale == 1.0f ? c.full_id : c.small_id);
        }
    }
}

TEST_F(PictureResourcesTest, SmallLayoutChangesOnlyBarButtonsAndCompass) {
    BuildTables(SmallScale);
    std::vector<int> buttons;
    for (const std::string& entry : client_.state.ButtonPictures) buttons.push_back(PictureId(entry));
    // The first two buttons keep their ids and the other 18 move to 381..398, which makes 20
    // entries in table order. Comparing whole vectors also catches an extra or missing entry.
    std::vector<int> expected = {101, 102};
    for (int id = 381; id <= 398; ++id) expected.push_back(id);
    EXPECT_EQ(buttons, expected);

    const GameState& s = client_.state;
    // These are copies on purpose. `s` refers to the live state, which the next BuildTables
    // overwrites, so references here would compare each table with itself.
    const auto tiles = s.TilePictures;
    const auto actions = s.ActionPictures;
    const auto dice = s.DicePictures;
    const auto avatars = s.AvatarPictures;
    const auto dialog_buttons = s.DialogButtonPictures;
    const auto compass = s.CompassPictures;
    BuildTables(1.0f);
    EXPECT_EQ(tiles, s.TilePictures);
    EXPECT_EQ(actions, s.ActionPictures);
    EXPECT_EQ(dice, s.DicePictures);
    EXPECT_EQ(avatars, s.AvatarPictures);
    EXPECT_EQ(dialog_buttons, s.DialogButtonPictures);
    // The compass has to differ, which also shows that the second build really changed the layout;
    // otherwise the equalities above would prove nothing.
    EXPECT_NE(compass, s.CompassPictures);
}

TEST(TilePictureIndexTest, IndexesFollowViewSuitAndRank) {
    // A tile's index is view * 36 + row * 9 + rank - 1, with rows honours 0, bamboo 1, characters
    // 2 and dots 3: nine of characters in view 3 is 108 + 18 + 8 = 134. A flower's is 180 + view *
    // 9 + number - 1, so flower 8 in view 4 is 180 + 36 + 7 = 223.
    const struct {
        const char* name;
        int16_t view;
        TileCode code;
        int16_t index;
    } cases[] = {
        {"east, own lying", 0, 0x11, 0},
        {"white, left", 1, 0x17, 42},
        {"one of bamboo, opposite", 2, 0x21, 81},
        {"nine of characters, right", 3, 0x49, 134},
        {"nine of dots, own hand", 4, 0x89, 179},
        {"flower 1, own lying", 0, 0x01, 180},
        {"flower 8, own hand", 4, 0x08, 223},
        // Codes that name no tile get no picture, never a neighbouring one.
        {"honour rank 8", 0, 0x18, -1},
        {"bamboo rank 0", 1, 0x20, -1},
        {"dots rank 10", 3, 0x8A, -1},
        {"flower 0", 0, 0x00, -1},
        {"flower 9", 2, 0x09, -1},
        {"two suit bits", 0, 0x31, -1},
        {"negative code", 0, -0x11, -1},
        {"view 5", 5, 0x11, -1},
        {"view -1", -1, 0x11, -1},
    };
    // The rejected codes are ones for which that sum would land on something else. Honour rank 8
    // in view 0 would give 7, a standing back; dots rank 10 in view 3 would give 144, the first
    // face of view 4; flower 0 would give 179, the nine of dots.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TilePictureIndex(c.view, c.code), c.index);
    }
    // Honours use seven of the nine places in their row, and the backs fill the other two: 4 * 36
    // + 7 = 151 is the standing back and 2 * 36 + 8 = 80 the lying one.
    EXPECT_EQ(StandingBack(4), 151);
    EXPECT_EQ(LyingBack(2), 80);
}

// ---- The resources ---------------------------------------------------------------------------

struct SizeRange {
    const char* name;
    // One row covers the pictures that share a size, whether or not their ids are consecutive.
    std::vector<int> ids;
    int width, height;
};

std::vector<int> Ids(int first, int last, int step = 1) {
    // Both ends are included: Ids(103, 120) gives 18 ids. A first id above the last gives an empty
    // list.
    std::vector<int> ids;
    for (int id = first; id <= last; id += step) ids.push_back(id);
    return ids;
}

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
    // `a` was passed by value, so appending changes this copy and the caller's list stays as it
    // was. That lets calls be nested.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Every face of one view: honours 1..7 and the three suits 1..9.
std::vector<int> Faces(int view) {
    std::vector<int> ids;
    // Offsets 7 and 8 are the two backs, whose sizes differ from the faces and are checked in rows
    // of their own. Faces(1) runs from 237 to 272 without 244 and 245, which leaves 34 ids.
    for (int i = 0; i < 36; ++i)
        if (i != 7 && i != 8) ids.push_back(201 + view * 36 + i);
    return ids;
}

// Each view has nine flower ids but eight flowers. View 1 gives 510..517 and leaves out 518, which
// has no resource.
std::vector<int> FlowerIds(int view) { return Ids(501 + view * 9, 508 + view * 9); }

TEST(ResourcePictureTest, EveryNamedResourceHasItsSize) {
    // The small table has smaller bar buttons, 43 x 24 against 55 x 31, but its compass is the
    // same size as the full table's. Among the portraits, 192 alone is larger, so it has its own
    // row.
    const SizeRange cases[] = {
        {"send pair", {101, 102}, 48, 30},
        {"bar buttons, full table", Ids(103, 120), 55, 31},
        {"bar buttons, small table", Ids(381, 398), 43, 24},
        {"bird", {123}, 82, 80},
        {"compass, small table", Ids(126, 129), 77, 77},
        {"compass, full table", Ids(565, 568), 77, 77},
        {"OK and Cancel", Ids(130, 133), 70, 29},
        {"off, on, Mandarin, dialect", Ids(134, 137), 64, 26},
        {"chi, kong, pass", {141, 142, 147, 148, 156, 157}, 50, 69},
        {"peng, hu and ting", {144, 145, 151, 152, 153, 154}, 50, 71},
        {"die faces", Ids(161, 166), 50, 56},
        {"claim words", {181, 182, 183, 184, 185, 186, 189, 190}, 49, 49},
        {"portraits", Join(Join({191}, Ids(193, 200)), Ids(401, 410)), 85, 90},
        {"the larger portrait", {192}, 87, 92},
        {"faces, own lying", Join(Faces(0), FlowerIds(0)), 50, 58},
        {"faces, left", Join(Faces(1), FlowerIds(1)), 59, 46},
        {"faces, opposite", Join(Faces(2), FlowerIds(2)), 34, 37},
        {"faces, right", Join(Faces(3), FlowerIds(3)), 59, 46},
        {"faces, own standing", Join(Faces(4), FlowerIds(4)), 50, 77},
        {"standing backs of views 0 and 4", {208, 352}, 50, 77},
        {"standing back, left", {244}, 33, 66},
        {"standing back, opposite", {280}, 34, 50},
        {"standing back, right", {316}, 34, 66},
        {"lying backs of views 0 and 4", {209, 353}, 38, 56},
        {"lying backs, left and right", {245, 317}, 50, 44},
        {"lying back, opposite", {281}, 33, 37},
        {"penalty and flower bubbles", Join(Join(Ids(418, 420), Ids(562, 564)), Ids(569, 571)), 131, 102},
        {"bao change", {585}, 150, 143},
        {"icons 16 x 14", Ids(850, 856), 16, 14},
        {"icons 17 x 16", Ids(857, 862), 17, 16},
    };
    for (const SizeRange& c : cases) {
        for (int id : c.ids) {
            SCOPED_TRACE(std::string(c.name) + ": " + std::to_string(id));
            Picture picture = ResourcePicture(static_cast<int16_t>(id));
            // A missing picture must end the test here, since the next lines dereference it. The
            // ids after it then go unchecked, and the trace names the one that failed.
            ASSERT_TRUE(picture);
            EXPECT_EQ(picture->width, c.width);
            EXPECT_EQ(picture->height, c.height);
        }
    }
}

TEST(ResourcePictureTest, TumblingDiceFramesStayWithinTheirBounds) {
    // These are entries 6 to 15 of DicePictures, after the six still faces. The frames vary in
    // size, so the test sets limits and not one exact size.
    for (int id = 167; id <= 176; ++id) {
        SCOPED_TRACE(id);
        Picture picture = ResourcePicture(static_cast<int16_t>(id));
        ASSERT_TRUE(picture);
        EXPECT_GE(picture->width, 45);
        EXPECT_LE(picture->width, 58);
        EXPECT_GE(picture->height, 44);
        EXPECT_LE(picture->height, 56);
    }
}

TEST(ResourcePictureTest, IdsNamedAbsentHaveNoResource) {
    // Besides gaps inside the numbered ranges, the list has ids just outside them, 100 and 876, as
    // well as zero and a negative id. A lookup has to answer these with nothing and not fail.
    const std::vector<int> absent = {143, 146, 149, 150, 155, 158, 159, 160, 187, 188, 124, 125, 415, 416,
                                     417, 450, 451, 509, 518, 527, 536, 545, 100, 876, 0, -1};
    for (int id : absent) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(ResourcePicture(static_cast<int16_t>(id)));
        // Empty bytes show that the resource itself is absent; a null picture alone could also
        // come from data that did not decode.
        EXPECT_TRUE(ResourceBytes(static_cast<int16_t>(id)).empty());
    }
}

// Every id the tables hold resolves, but those the tables are known to hold without a resource.
TEST_F(PictureResourcesTest, EveryTableEntryResolvesButTheKnownGaps) {
    // The set works both ways. A table entry without a resource fails unless its id is listed, and
    // a listed id that a table holds fails once a resource for it exists. Adding such a picture
    // therefore means taking its id out here.
    const std::set<int> gaps = {143, 146, 149, 155, 158, 159, 160, 187, 188, 124, 125,
                                415, 416, 417, 509, 518, 527, 536, 545};
    for (float scale : {1.0f, SmallScale}) {
        BuildTables(scale);
        const GameState& s = client_.state;
        std::vector<std::string> entries;
        // The parameter is generic because the tables differ in length. The strings are copied
        // into a list made afresh for each layout.
        auto add = [&](const auto& table) { entries.insert(entries.end(), table.begin(), table.end()); };
        add(s.ButtonPictures), add(s.BirdPictures), add(s.TilePictures), add(s.ActionPictures);
        add(s.DicePictures), add(s.ClaimWordPictures), add(s.AvatarPictures), add(s.DialogButtonPictures);
        add(s.CompassPictures), add(s.SparePictures), add(s.PenaltyBubblePictures), add(s.FlowerBubblePictures);
        add(s.FlowerKongBubblePictures), add(s.PhotoPictures), add(s.IconPictures);
        for (const std::string& entry : entries) {
            const int id = PictureId(entry);
            SCOPED_TRACE(entry);
            // The cast turns the picture handle into a plain yes or no that can be compared with
            // membership in `gaps`.
            EXPECT_EQ(static_cast<bool>(ResourcePicture(static_cast<int16_t>(id))), !gaps.count(id));
        }
    }
}

TEST(ResourcePictureTest, OneDecodedPicturePerId) {
    // Later tests depend on this: they compare a control's picture with ResourcePicture(id) to
    // tell which id it was given.
    EXPECT_EQ(ResourcePicture(201), ResourcePicture(201));
    EXPECT_NE(ResourcePicture(201), ResourcePicture(202));
    // Two tiles of one view differ in their pixels, not only in their ids.
    EXPECT_NE(ResourcePicture(201)->pixels, ResourcePicture(202)->pixels);
}

TEST(ResourcePictureTest, PhotosAreJpegUnderTheSameType) {
    for (int id = 870; id <= 875; ++id) {
        SCOPED_TRACE(id);
        const auto bytes = ResourceBytes(static_cast<int16_t>(id));
        // The size is asserted before the first two bytes are read. 0xFF 0xD8 is the marker that
        // starts a JPEG stream.
        ASSERT_GE(bytes.size(), 2u);
        EXPECT_EQ(bytes[0], 0xFF);
        EXPECT_EQ(bytes[1], 0xD8);
        EXPECT_TRUE(ResourcePicture(static_cast<int16_t>(id)));
    }
}

// The GIF control reads the bao change from the raw bytes with its own reader.
TEST(ResourcePictureTest, BaoChangeIsAnAnimationTheGifReaderTakes) {
    // The parser gets the undecoded bytes, because ResourcePicture(585) yields a single picture
    // and the 13 frames are found only in the stream. The canvas matches the size expected for 585
    // in the size test.
    const GifStream stream = ParseGifStream(ResourceBytes(585));
    EXPECT_FALSE(stream.Stopped);
    EXPECT_EQ(stream.Frames.size(), 13u);
    EXPECT_EQ(stream.Info.CanvasWidth, 150);
    EXPECT_EQ(stream.Info.CanvasHeight, 143);
    EXPECT_EQ(stream.Info.LoopCount, 1);
}

// ---- Loading into controls and painting tiles ------------------------------------------------

TEST_F(PictureResourcesTest, LoadSharesTheDecodedPictureAndWritesNoFiles) {
    testing::TempFolder folder;
    // The program folder is an empty temporary one, so a load that unpacked its resource into a
    // file there would be caught by the last check.
    platform_.program_folder = folder.Path();
    Image& image = client_.Main().Words;
    ASSERT_TRUE(LoadResourcePicture(client_, 183, "GIF", image));
    EXPECT_EQ(image.GetPicture(), ResourcePicture(183));
    // The same call is repeated on a PictureBox, so both kinds of control are covered.
    PictureBox& box = client_.Main().Pic2;
    ASSERT_TRUE(LoadResourcePicture(client_, 130, "GIF", box));
    EXPECT_EQ(box.GetPicture(), ResourcePicture(130));
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST_F(PictureResourcesTest, FailedLoadsKeepThePictureThere) {
    Image& words = client_.Main().Words;
    // A known picture goes in first, so that a failed load which cleared or replaced it can be
    // told from one that left it alone. The cases share the control, and each must leave 184 in
    // place.
    ASSERT_TRUE(LoadResourcePicture(client_, 184, "GIF", words));
    const struct {
        const char* name;
        int16_t id;
        // Picture 183 loads as "GIF", so the last two cases fail because of the type alone. The
        // comparison is exact, including upper and lower case.
        const char* type;
    } cases[] = {
        {"laying a Red dragon aside", 187, "GIF"},
        {"laying a special tile aside", 188, "GIF"},
        {"another resource type", 183, "JPEG"},
        {"lower-case type", 183, "gif"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(LoadResourcePicture(client_, c.id, c.type, words));
        EXPECT_EQ(words.GetPicture(), ResourcePicture(184));
    }
}

TEST_F(PictureResourcesTest, PaintTileShowsTheTablesPicture) {
    BuildTables(1.0f);
    Image& tile = client_.Main().MJ_Image[0];
    // Hidden first, so the check below proves that painting a tile also shows it. Index 151 then
    // leads to id 352 through the table.
    tile.SetVisible(false);
    PaintTile(client_, 0, StandingBack(4));
    EXPECT_TRUE(tile.Visible());
    EXPECT_EQ(tile.GetPicture(), ResourcePicture(352));
}

TEST_F(PictureResourcesTest, PaintTileIgnoresArgumentsOutOfRange) {
    BuildTables(1.0f);
    Image& tile = client_.Main().MJ_Image[0];
    // Gives the tile a known picture, index 0 with id 201, before it is hidden. Two of the cases
    // ask for that same picture on a bad image number, so a stray paint of this tile would show in
    // its visibility and not in its picture.
    PaintTile(client_, 0, 0);
    tile.SetVisible(false);
    const struct {
        const char* name;
        int16_t image, picture;
    } cases[] = {
        {"picture 224", 0, 224}, {"image 112", 112, 0}, {"negative picture", 0, -1}, {"negative image", -1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NO_THROW(PaintTile(client_, c.image, c.picture));
        EXPECT_FALSE(tile.Visible());
        EXPECT_EQ(tile.GetPicture(), ResourcePicture(201));
    }
}

// A slot that holds an id without a resource still shows the image, with its old picture.
TEST_F(PictureResourcesTest, PaintTileOfAnEmptyFlowerSlotKeepsThePicture) {
    BuildTables(1.0f);
    Image& tile = client_.Main().MJ_Image[0];
    // Index 1 puts id 202 on the tile. Index 188 is the ninth flower place of view 0, id 509,
    // which has no resource: the paint is accepted and the tile shown, but the load has nothing to
    // put in.
    PaintTile(client_, 0, 1);
    tile.SetVisible(false);
    PaintTile(client_, 0, 188);
    EXPECT_TRUE(tile.Visible());
    EXPECT_EQ(tile.GetPicture(), ResourcePicture(202));
}

// ---- Layout pictures -------------------------------------------------------------------------

TEST(LayoutPictureTest, NamedPicturesHaveTheirSizes) {
    const struct {
        const char* name;
        int width, height;
    } cases[] = {
        {"MainForm.Pic1", 1024, 768},      {"MainForm.Pic2", 800, 600},          {"MainForm.Brellwick", 74, 130},
        {"MainForm.OK(0)", 45, 61},        {"MainForm.Bank", 55, 31},            {"MainForm.imgKoupai(0)", 87, 31},
        {"MainForm.imgKoupai(1)", 87, 31}, {"MainForm.Time_Img", 81, 38},        {"MainForm.Bird", 82, 80},
        {"MainForm.imgBeishu", 80, 29},    {"MainForm.Imgwealth", 80, 29},       {"MainForm.imgsezi(0)", 24, 24},
        {"MainForm.imgsezi(1)", 24, 24},   {"MainForm.imgLocation", 394, 39},    {"MainForm.Skin", 46, 220},
        {"MainForm.ImgClose(2)", 16, 16},  {"MainForm.ImgMin(3)", 16, 16},       {"MainForm.Speak(2)", 114, 114},
        {"MainForm.ImgShuffle", 185, 35},  {"VosSet.Form", 220, 330},            {"VosSet.Image1(0)", 91, 35},
        {"VosSet.Image1(3)", 91, 35},      {"frmReconnect.Form", 277, 200},      {"frmExit.Form", 320, 180},
        {"frmOtherExit.Form", 320, 180},   {"frmOtherExit.imgOK", 70, 29},       {"frmOtherExit.imgCancel", 70, 29},
        {"Information.Form", 220, 330},    {"Score.Form", 640, 480},             {"Hero.Form", 655, 454},
        {"Talk.Form", 320, 180},           {"huifu.Form", 320, 180},             {"frmSpeakBox.imgSpeakBox(0)", 174, 92},
        {"frmSpeakBox.imgSpeakBox(1)", 198, 92}, {"frmSpeakBox.imgSpeakBox(3)", 208, 104},
    };
    // Names are a form and a control joined by a dot, with the index in brackets for an array
    // element and "Form" for the window itself. The second lookup of each name must return the
    // same picture as the first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Picture picture = LayoutPicture(c.name);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width, c.width);
        EXPECT_EQ(picture->height, c.height);
        EXPECT_EQ(LayoutPicture(c.name), picture);
    }
    // A lookup needs the exact name. Here fail a control without a layout picture, an array named
    // without its index, a form name in the wrong case and an index past the last element.
    for (const char* missing : {"MainForm.Words", "MainForm.OK", "mainform.Pic1", "VosSet.Image1(4)", ""}) {
        SCOPED_TRACE(missing);
        EXPECT_FALSE(LayoutPicture(missing));
    }
}

TEST_F(PictureResourcesTest, ApplyGivesEachControlItsLayoutPicture) {
    MainWindow& main = client_.Main();
    // Words has no layout picture, so this marker is set before the call to show that such a
    // control is skipped and not cleared.
    Picture words_before = MakeSolidPicture(3, 3, 0xFF00FF00);
    main.Words.SetPicture(words_before);
    ApplyLayoutPictures(main);
    EXPECT_EQ(main.Pic1.GetPicture(), LayoutPicture("MainForm.Pic1"));
    EXPECT_EQ(main.Pic2.GetPicture(), LayoutPicture("MainForm.Pic2"));
    EXPECT_EQ(main.OK[0].GetPicture(), LayoutPicture("MainForm.OK(0)"));
    EXPECT_EQ(main.imgKoupai[1].GetPicture(), LayoutPicture("MainForm.imgKoupai(1)"));
    EXPECT_EQ(main.Brellwick.GetPicture(), LayoutPicture("MainForm.Brellwick"));
    EXPECT_EQ(main.Words.GetPicture(), words_before);  // none in the layout: kept
    // An image that does not stretch takes its picture's size.
    EXPECT_EQ(main.imgBeishu.Width(), 80);
    // The picture is 80 x 29, so both dimensions have to follow it.
    EXPECT_EQ(main.imgBeishu.Height(), 29);
}

// A window of another subsystem: its own face and an array of labels by index.
TEST(LayoutPictureTest, ApplyNamesArrayElementsAndTheFormItself) {
    // The form's name is the first part of each lookup, so a bare form called VosSet is enough to
    // get that window's pictures. It is declared before the array, which is given its address, and
    // so outlives it.
    Form form("VosSet", ScaleMode::Pixels);
    ControlArray<Image> labels(&form, "Image1");
    // Element 0 exists once the array is made; 1 to 3 have to be loaded before ApplyLayoutPictures
    // so that it finds them.
    for (int i = 1; i <= 3; ++i) labels.Load(i);
    ApplyLayoutPictures(form);
    EXPECT_EQ(form.GetPicture(), LayoutPicture("VosSet.Form"));
    for (int i = 0; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(labels[i].GetPicture(), LayoutPicture("VosSet.Image1(" + std::to_string(i) + ")"));
    }
    // Elements 0 and 1 share a size, so only the pixels show that the index picks a different
    // picture.
    EXPECT_NE(labels[0].GetPicture()->pixels, labels[1].GetPicture()->pixels);
}

// ---- Sheets for people to look at ------------------------------------------------------------

QImage ToImage(const Picture& picture) {
    // Copies pixel by pixel, with At giving the 32-bit colour value that setPixel stores. The
    // picture must not be null.
    QImage image(picture->width, picture->height, QImage::Format_ARGB32);
    for (int y = 0; y < picture->height; ++y)
        for (int x = 0; x < picture->width; ++x) image.setPixel(x, y, picture->At(x, y));
    return image;
}

// Lays the pictures out in rows, each at `scale`, on the table's green.
void WriteSheet(const std::vector<std::vector<Picture>>& rows, int scale, const std::string& path) {
    // A first pass measures the sheet: the widest row sets the width and the tallest picture of
    // each row adds to the height, with 4 pixels after each. The pictures are dereferenced, so a
    // row must not hold a null one.
    int width = 0, height = 0;
    for (const auto& row : rows) {
        int w = 0, h = 0;
        for (const Picture& p : row) w += p->width + 4, h = std::max(h, p->height);
        width = std::max(width, w), height += h + 4;
    }
    // The 8 extra pixels are a margin of 4 on each side, which is not scaled. One row of two 50 x
    // 58 pictures at scale 2 makes a sheet of 108 * 2 + 8 = 224 by 62 * 2 + 8 = 132.
    QImage sheet(width * scale + 8, height * scale + 8, QImage::Format_ARGB32);
    // A new QImage has undefined contents, so it is filled before anything is drawn.
    sheet.fill(QColor(28, 96, 60));
    QPainter painter(&sheet);
    int y = 4;
    for (const auto& row : rows) {
        // The second pass repeats the sums of the first, now scaled. In that same example the
        // second picture starts at x = 4 + 54 * 2 = 112. If one pass changes, the other has to
        // follow or pictures fall off the sheet.
        int x = 4, h = 0;
        for (const Picture& p : row) {
            painter.drawImage(QRect(x, y, p->width * scale, p->height * scale), ToImage(p));
            x += (p->width + 4) * scale, h = std::max(h, p->height);
        }
        y += (h + 4) * scale;
    }
    // Painting has to be finished before the image is saved.
    painter.end();
    // The file suffix decides the format, and the relative names used below land in the working
    // directory. A failed assertion returns from this function and not from the test that called
    // it.
    ASSERT_TRUE(sheet.save(QString::fromStdString(path)));
}

// Every tile face, back and flower in every view, one row per view and suit; written beside the
// test for a person to check that each tile can be told apart at a glance.
TEST(PictureSheetTest, WritesTheTilesOfEveryView) {
    std::vector<std::vector<Picture>> rows;
    for (int view = 0; view < 5; ++view) {
        for (int suit = 0; suit < 4; ++suit) {
            std::vector<Picture> row;
            // The honours row runs through the two backs as well, 208 and 209 in view 0, so each
            // row has nine pictures. The last id is 201 + 144 + 27 + 8 = 380.
            for (int i = 0; i < 9; ++i) row.push_back(ResourcePicture(static_cast<int16_t>(201 + view * 36 + suit * 9 + i)));
            rows.push_back(row);
        }
        std::vector<Picture> flowers;
        // Stops at eight, because the ninth id of a view has no resource and WriteSheet cannot
        // take a null picture.
        for (int n = 0; n < 8; ++n) flowers.push_back(ResourcePicture(static_cast<int16_t>(501 + view * 9 + n)));
        rows.push_back(flowers);
    }
    WriteSheet(rows, 2, "PictureResourcesTest-tiles.png");
}

TEST(PictureSheetTest, WritesTheButtonsAndTheTable) {
    std::vector<std::vector<Picture>> rows(5);
    for (int id = 101; id <= 120; ++id) rows[0].push_back(ResourcePicture(static_cast<int16_t>(id)));
    for (int id = 381; id <= 398; ++id) rows[1].push_back(ResourcePicture(static_cast<int16_t>(id)));
    // The ids are listed one by one to leave out those without a resource, such as 143 and 146;
    // the last row steps over 187 and 188 for the same reason.
    for (int id : {141, 142, 144, 145, 147, 148, 151, 152, 153, 154, 156, 157})
        rows[2].push_back(ResourcePicture(static_cast<int16_t>(id)));
    for (int id = 130; id <= 137; ++id) rows[3].push_back(ResourcePicture(static_cast<int16_t>(id)));
    for (int id : {161, 162, 163, 164, 165, 166, 181, 182, 183, 184, 185, 186, 189, 190, 565, 566, 567, 568})
        rows[4].push_back(ResourcePicture(static_cast<int16_t>(id)));
    WriteSheet(rows, 2, "PictureResourcesTest-buttons.png");
    // The table picture is already 1024 x 768, so it is drawn at its own size, on a sheet of 1036
    // x 780.
    WriteSheet({{LayoutPicture("MainForm.Pic1")}}, 1, "PictureResourcesTest-table.png");
}

}  // namespace
}  // namespace hovk
