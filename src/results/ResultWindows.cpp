// The result window, the look it shares with the hand-list window, and what the result
// displays share. The hand-list window is laid out with the hand history.
#include "results/ResultWindows.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

#include "core/SharedRoutines.h"
#include "media/PictureResources.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace hovk {

// The range test is made on the signed index, before the cast, so -1 is refused instead of turning
// into a huge size_t. Adding at the end of a deque moves no element, so a reference handed out
// here stays good while further lists are appended.
ListBox& ListElement(std::deque<ListBox>& lists, int index) {
    if (index < 0 || index >= static_cast<int>(lists.size()))
        throw RuntimeError("Control array element " + std::to_string(index) + " doesn't exist", 340);
    return lists[static_cast<size_t>(index)];
}

namespace ResultLook {

FontSpec Bold(float size) { return FontSpec{.name = "宋体", .size = size, .bold = true}; }

// Leaves the text colour alone: the constructor sets it for the final-score lists, and the columns
// get theirs as a hand is written.
void StyleList(ListBox& list, float size) {
    list.SetFont(Bold(size));
    list.SetBackColor(LightOrange);
}

void StyleCaption(Label& label, Color colour, float size) {
    label.SetBackStyle(0);
    label.SetFont(Bold(size));
    label.SetForeColor(colour);
}

}  // namespace ResultLook

// Design places are twips of the window, held here as its pixels.
ScoreForm::ScoreForm() : Form("Score", ScaleMode::Pixels), Tou(this, "Tou"), ID(this, "ID"), Image1(this, "Image1") {
    using namespace ResultLook;
    SetCaption("战绩板");
    // The window's own place is given in twips, hence the factor; the controls below are placed in
    // its pixels.
    Move(0, 0, 640 * TwipsPerPixel, 480 * TwipsPerPixel);

    const float tou_left[] = {8, 168, 328, 488};
    const float id_left[] = {56, 216, 376, 536};
    const float lines_left[] = {6, 162, 322, 484}, lines_width[] = {151, 155, 155, 149};
    const float total_left[] = {8, 164, 326, 486}, total_top[] = {422, 422, 424, 422}, total_width[] = {147, 151, 149, 147};
    for (int i = 0; i < 4; ++i) {
        // Element 0 exists with its array, so only 1 to 3 are loaded, and each is shown
        // explicitly.
        if (i > 0) {
            Tou.Load(i).SetVisible(true);
            ID.Load(i).SetVisible(true);
        }
        Tou[i].SetStretch(true);
        Tou[i].Move(tou_left[i], 32, 45, 41);
        ID[i].Move(id_left[i], 40, 38, 14);
        StyleCaption(ID[i], LightYellow, 10.5f);
        ID[i].SetAutoSize(true);
        ID[i].SetCaption("玩家" + std::to_string(i));
    }
    // One deque holds both rows, which is why State(seat + 4) is the final-score list under
    // State(seat): k = 5 takes entry 1 of the total tables and stands at left 164, below column 1.
    for (int k = 0; k < 8; ++k) {
        ListBox& list = state_.emplace_back(this, "State");
        StyleList(list, 9);
        if (k < 4) {
            list.Move(lines_left[k], 84, lines_width[k], 328);
        } else {
            list.Move(total_left[k - 4], total_top[k - 4], total_width[k - 4], 50);
            list.SetForeColor(Red);
        }
    }
    Image1.Load(1).SetVisible(true);
    Image1[0].Move(598, 8, 19, 23);
    Image1[1].Move(618, 8, 23, 21);
    for (int i = 0; i < 2; ++i) Image1[i].SetMousePointer(CustomMousePointer);
    ApplyLayoutPictures(*this);
}

ListBox& ScoreForm::State(int index) { return ListElement(state_, index); }

// Form_Load calls Score(client) again, so this relies on Get having stored the new window before
// it runs the load callback. The handlers hold the client by reference, so it has to outlive the
// window.
ScoreForm& Score(Client& client) {
    auto make = [&] {
        auto window = std::make_unique<ScoreForm>();
        window->OnMouseDown = [&client](Control&, const MouseEvent&) { ScoreWindow::Form_MouseDown(client); };
        for (int i = 0; i < 2; ++i) window->Image1[i].OnClick = [&client](Control&) { ScoreWindow::Image1_Click(client); };
        return window;
    };
    return client.forms.Get<ScoreForm>(make, [&](auto&) { ScoreWindow::Form_Load(client); });
}

namespace ScoreWindow {

void Form_Load(Client& client) {
    ScoreForm& score = Score(client);
    score.SetOpacity(200);
    PlaceOverTable(client, score);
}

void Form_MouseDown(Client& client) { Score(client).BeginSystemMove(); }

void Image1_Click(Client& client) { Score(client).Hide(); }

}  // namespace ScoreWindow


// All terms are twips, with Pic1's place counted from the main window's corner. A table 1000 wide
// and a form 640 wide give an offset of 180; a form wider than the table gets a negative one and
// overhangs both sides equally.
void PlaceOverTable(Client& client, Form& form) {
    const MainWindow& main = client.Main();
    form.Move(main.Left() + main.Pic1.Left() + (main.Pic1.Width() - form.Width()) / 2,
              main.Top() + main.Pic1.Top() + (main.Pic1.Height() - form.Height()) / 2);
}

void CentreOnMainForm(Client& client, Form& form) {
    const MainWindow& main = client.Main();
    form.Move(main.Left() + (main.Width() - form.Width()) / 2, main.Top() + (main.Height() - form.Height()) / 2);
}

namespace {

constexpr size_t ColorDigits = 8;

// Where a piece's last eight characters start, or npos when it has fewer. Characters, not bytes:
// cutting bytes off a piece of Chinese text would leave half a character behind.
size_t ColorStart(const std::string& piece) {
    const size_t count = Utf8CharCount(piece);
    if (count < ColorDigits) return std::string::npos;
    size_t start = 0;
    // Steps over whole characters until eight remain: "金币00000255" has ten, so two are passed and
    // the result is byte 6. A piece of exactly eight gives 0.
    for (size_t kept = 0; kept < count - ColorDigits; ++kept) start += Utf8CharLength(piece, start);
    return start;
}

// The colour a prize piece ends in, when its last eight characters are a number of a colour.
std::optional<Color> PieceColor(const std::string& piece) {
    const size_t start = ColorStart(piece);
    if (start == std::string::npos) return std::nullopt;
    const std::string_view tail = std::string_view(piece).substr(start);
    // from_chars takes no leading blanks, so a number padded with spaces is read from its first
    // other character; eight blanks are no colour.
    const size_t first = tail.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::nullopt;
    int64_t value = 0;
    const auto [stop, error] = std::from_chars(tail.data() + first, tail.data() + tail.size(), value);
    // The number is decimal and must reach the end of the piece: "00000255" gives 255, "0000255x"
    // nothing, and "99999999" lies above 16777215, the largest colour. The test for negatives is
    // needed because from_chars accepts a minus sign.
    if (error != std::errc() || stop != tail.data() + tail.size() || value < 0 || value > 0xFFFFFF) return std::nullopt;
    return static_cast<Color>(value);
}

}  // namespace

std::vector<std::string> SplitAtBars(const std::string& text) {
    std::vector<std::string> pieces;
    size_t start = 0;
    // Empty pieces are kept, so n bars give n + 1 pieces: "a||b" has an empty middle one, and a
    // bar at the end adds an empty last one.
    for (size_t bar; (bar = text.find('|', start)) != std::string::npos; start = bar + 1)
        pieces.push_back(text.substr(start, bar - start));
    pieces.push_back(text.substr(start));
    return pieces;
}

void AppendBoxPrize(Client& client, int seat) {
    GameState& state = client.state;
    // The text decides, not the amount.
    if (state.BoxPrizeTexts[seat].empty()) return;
    ListBox& column = Score(client).State(seat);
    state.BoxPrizeLines = SplitAtBars(state.BoxPrizeTexts[seat]);
    column.AddItem("");
    for (const std::string& piece : state.BoxPrizeLines) {
        // Colours the whole list, so AddFinalScore must set its black before it calls here.
        if (std::optional<Color> colour = PieceColor(piece)) column.SetForeColor(*colour);
        // The last eight characters go even when they gave no colour. For a shorter piece
        // ColorStart is npos, and substr then keeps it whole.
        column.AddItem(piece.substr(0, ColorStart(piece)));
    }
    column.AddItem("");
    // AddFinalScore writes the column's final line before this and the other figures after it:
    // with a score of 120 and a prize of 50 the column reads 120, the list below it 170.
    state.HandScore[seat] += state.BoxPrizes[seat];
    state.PlayerProfiles[seat].Coins += state.BoxPrizes[seat];
    state.TotalScore[seat] += state.BoxPrizes[seat];
    // Emptying amount and text keeps a second call from paying twice. Only this seat's are
    // cleared, so the other seats' prizes last until their own calls, while the award table is
    // reset whole.
    state.BoxPrizes[seat] = 0;
    state.BoxPrizeTexts[seat].clear();
    state.BoxAwards = BoxAwardTable{};
}

void ShowHandResult(Client& client) {
    if (client.state.DrawnHand)
        ShowDrawnHandResult(client);
    else
        ShowRoundResult(client);
}

void AnnounceNextHand(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    main.Sysmsg(0).Clear();
    main.Sysmsg(0).AddItem("请点击【继续】按钮继续游戏！");
    // GetReady ignores a press while this is set, and sets it again once a press has counted.
    state.BarButtonDisabled[BarStart] = False;
    // Makes the next SendReadyForNextHand reset the table; until then the finished hand's state is
    // kept.
    state.TableResetDone = False;
    main.Sysmsg(1).Clear();
    // The 15 is part of the text and has to agree with ReadyCountdownSeconds, which
    // ShowRoundResult passes to the countdown.
    main.Sysmsg(1).AddItem("游戏将在15秒内开始");
}

void StartNextHandCountdown(Client& client, int16_t seconds) {
    GameState& state = client.state;
    if (state.SpectatorMode) return;
    MainWindow& main = client.Main();
    state.ReadyCountdownOn = true;
    state.LastReadySecond = client.clock().NowMs();
    state.CountdownSeconds = seconds;
    main.Number.SetCaption(std::to_string(seconds));
    main.Number.SetForeColor(RGB(0, 255, 0));
    main.Number.SetVisible(true);
    main.Time_Img.SetVisible(true);
    // Picture first, number second: each call brings its control to the front, so the other order
    // would put the picture over the digits.
    main.Time_Img.ZOrder(0);
    main.Number.ZOrder(0);
}

void FillSeatPanel(Client& client, int position) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    const PlayerProfile& profile = state.PlayerProfiles[position];
    const int16_t portrait = PortraitIndex(profile.AvatarCode);
    // Two steps lead to the picture: the avatar code gives a portrait index, and AvatarPictures
    // turns that into the resource loaded for both windows. The tag and ResultSeats keep the
    // index, not the resource number.
    const int16_t picture = PictureId(state.AvatarPictures[portrait]);
    Score(client).Tou[position].SetTag(std::to_string(portrait));
    LoadResourcePicture(client, picture, "GIF", main.Tou[position]);
    main.Nid[position].SetCaption("[" + profile.Title + "] " + profile.DisplayName);
    main.Cash[position].SetCaption(NumberText(profile.Coins) + "金币");
    main.Level[position].SetCaption(profile.LevelName);
    HeroForm& hero = Hero(client);
    hero.ID[position].SetCaption(profile.DisplayName);
    LoadResourcePicture(client, picture, "GIF", hero.Tou[position]);
    // ShowRoundResult takes the result window's names and portraits from here, so a seat has to be
    // filled before its hand is shown.
    state.ResultSeats[position] = {profile.DisplayName, std::to_string(portrait)};
}

}  // namespace hovk
