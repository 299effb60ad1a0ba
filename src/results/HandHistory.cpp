// The history window and the history file. The file is written by this client but lives beside
// the program across runs, so every value read back from it is checked before it is used.
#include "results/HandHistory.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/Client.h"
#include "core/IniFile.h"
#include "media/PictureResources.h"
#include "platform/FileContents.h"
#include "platform/Platform.h"
#include "platform/ProfileStrings.h"
#include "results/ResultWindows.h"

namespace hovk {

namespace {

using ResultLook::Black;
using ResultLook::LightYellow;
using ResultLook::StyleCaption;
constexpr Color RedText = Red;

// Longer stored lists are not believed: no result column comes near this.
constexpr int MostStoredLines = 1000;

std::string Section(int16_t n) { return "juNum:" + std::to_string(n); }
std::string Seat(const char* key, int i) { return std::string(key) + "( " + std::to_string(i) + " )"; }
std::string CountKey(int k) { return Seat("count", k); }
std::string LineKey(int k, int j) { return CountKey(k) + "( " + std::to_string(j) + " )"; }
std::string IdColorKey(int i) { return CountKey(i) + " IDColor"; }
std::string ForeColorKey(int i) { return CountKey(i) + " ForeColor"; }

// A number at the start of `text`, after an optional sign: never "inf" or "nan".
std::optional<double> NumberAt(std::string_view text, const char** end) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    bool negative = false;
    if (first != last && (*first == '+' || *first == '-')) negative = *first++ == '-';
    if (first == last || !(std::isdigit(static_cast<unsigned char>(*first)) || *first == '.')) return std::nullopt;
    double value = 0;
    const auto [stop, error] = std::from_chars(first, last, value);
    if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
    *end = stop;
    return negative ? -value : value;
}

// The whole text read as a number and rounded to the nearest whole one (halves to even), or
// none when it is no number or beyond 32 bits.
std::optional<int64_t> WholeNumber(std::string_view text) {
    const char* end = nullptr;
    std::optional<double> value = NumberAt(text, &end);
    if (!value || end != text.data() + text.size()) return std::nullopt;
    const double rounded = std::nearbyint(*value);
    if (rounded < std::numeric_limits<int32_t>::min() || rounded > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int64_t>(rounded);
}

// A stored line count: its leading number rounded down, 0 without one, within 0..1000.
int LineCount(std::string_view text) {
    const char* end = nullptr;
    const double value = NumberAt(text, &end).value_or(0);
    return static_cast<int>(std::clamp(std::floor(value), 0.0, static_cast<double>(MostStoredLines)));
}

// A colour read back from the file. As the reading goes through the seats, a value that is no
// number gives the colour last read (black before any); a number outside the colours leaves the
// colour as it is.
template <class Target>
void ApplyColor(Target& target, const std::string& stored, int64_t& last_read) {
    if (std::optional<int64_t> value = WholeNumber(stored)) last_read = *value;
    if (last_read >= 0 && last_read <= 0xFFFFFF) target.SetForeColor(static_cast<Color>(last_read));
}

// A row that one list lacks (a display that stopped half-way) leaves that list unselected.
void SelectRow(ListBox& list, int row) { list.SetListIndex(row < list.ListCount() ? row : -1); }

void StyleList(ListBox& list) { ResultLook::StyleList(list, 10.5f); }

}  // namespace

// Design places are twips of the window, held here as its pixels.
HeroForm::HeroForm()
    : Form("Hero", ScaleMode::Pixels),
      Tou(this, "Tou"),
      ID(this, "ID"),
      Num(this, "Num"),
      sumScore(this, "sumScore"),
      Label1(this, "Label1"),
      Label2(this, "Label2"),
      Image1(this, "Image1") {
    SetCaption("英雄榜");
    Move(0, 0, 655 * TwipsPerPixel, 454 * TwipsPerPixel);
    Num.Move(8, 74, 121, 316);
    StyleList(Num);

    const float grade_left[] = {134, 262, 394, 526}, grade_width[] = {123, 125, 127, 123}, grade_height[] = {314, 315, 314, 314};
    const float sum_left[] = {144, 272, 400, 536};
    const float tou_left[] = {136, 264, 392, 528};
    const float id_left[] = {176, 304, 432, 568};
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            Tou.Load(i).SetVisible(true);
            ID.Load(i).SetVisible(true);
            sumScore.Load(i).SetVisible(true);
        }
        grade_.emplace_back(this, "Grade");
        grade_.back().Move(grade_left[i], 74, grade_width[i], grade_height[i]);
        StyleList(grade_.back());

        sumScore[i].Move(sum_left[i], 408, 113, 25);
        sumScore[i].SetAlignment(Alignment::Center);
        StyleCaption(sumScore[i], RedText, 12);

        Tou[i].SetStretch(true);
        Tou[i].Move(tou_left[i], 24, 41, 41);

        ID[i].Move(id_left[i], 32, 38, 14);
        StyleCaption(ID[i], LightYellow, 10.5f);
        ID[i].SetAutoSize(true);
        ID[i].SetCaption("玩家" + std::to_string(i));
    }
    Label2.Move(32, 408, 97, 25);
    StyleCaption(Label2, RedText, 12);
    Label2.SetCaption("输赢总分：");
    Label1.Move(16, 32, 90, 14);
    StyleCaption(Label1, LightYellow, 10.5f);
    Label1.SetAutoSize(true);
    Label1.SetCaption("点击查看明细");

    Image1.Load(1).SetVisible(true);
    Image1[0].Move(608, 8, 17, 17);
    Image1[1].Move(628, 8, 21, 17);
    ApplyLayoutPictures(*this);
}

ListBox& HeroForm::Grade(int seat) { return ListElement(grade_, seat); }

HeroForm& Hero(Client& client) {
    auto make = [&] {
        auto window = std::make_unique<HeroForm>();
        // Copies of element 0 take its handler along.
        window->Image1[0].OnClick = [&client](Control&) { HeroWindow::Image1_Click(client); };
        window->Image1[1].OnClick = window->Image1[0].OnClick;
        const Control::MouseHandler drag = [&client](Control&, const MouseEvent&) { HeroWindow::Form_MouseDown(client); };
        window->OnMouseDown = drag;
        window->Label1.OnMouseDown = drag;
        for (int i = 0; i < 4; ++i) window->ID[i].OnMouseDown = window->Tou[i].OnMouseDown = drag;
        window->Num.OnMouseDown = [&client](Control&, const MouseEvent&) { HeroWindow::Num_MouseDown(client); };
        window->Num.OnDblClick = [&client](Control&) { HeroWindow::Num_DblClick(client); };
        for (int i = 0; i < 4; ++i) {
            window->Grade(i).OnMouseDown = [&client, i](Control&, const MouseEvent&) { HeroWindow::Grade_MouseDown(client, i); };
            window->Grade(i).OnDblClick = [&client, i](Control&) { HeroWindow::Grade_DblClick(client, i); };
        }
        return window;
    };
    return client.forms.Get<HeroForm>(make, [&](auto&) { HeroWindow::Form_Load(client); });
}

void ShowResultPortrait(Client& client, Image& target, const std::string& pic_index) {
    const std::optional<int64_t> index = WholeNumber(pic_index);
    if (!index || *index < 0 || *index >= client.state.AvatarPictures.size()) return;
    LoadResourcePicture(client, PictureId(client.state.AvatarPictures[*index]), "GIF", target);
}

std::string HistoryFilePath(const Client& client) { return client.platform.program_folder + "/info.bw"; }

namespace {

// A history that is not to be written on is set aside whole and a new one begun; one line
// says where. 0, or why it stays where it is.
int SetHistoryAside(const std::string& path, const std::string& problem) {
    int error = 0;
    const std::string aside = MoveAside(path, error);
    if (aside.empty()) return error;
    ReportLine("the hand history " + path + " " + problem + ": it is kept as " + aside + ", and a new history begins");
    return 0;
}

// Whether the history's name holds a regular file (or a link to one); whatever else stands
// there is left alone.
bool HistoryIsAFile(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(path, ignored);
}

// Whether the history's name holds a symbolic link to nothing, which a new file written under
// the name would replace.
bool IsLinkToNothing(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::is_symlink(std::filesystem::symlink_status(path, ignored)) &&
           std::filesystem::status(path, ignored).type() == std::filesystem::file_type::not_found;
}

// Whether something stands under the history's name that a history of this login's would
// write over: a history, or a link to nothing.
bool NameIsTaken(const std::string& path) { return HistoryIsAFile(path) || IsLinkToNothing(path); }

}  // namespace

void SetAsideEarlierHistory(Client& client) {
    const std::string path = HistoryFilePath(client);
    std::string& not_ours = client.state.HistoryNotOurs;
    not_ours.clear();
    RemoveRewriteLeftovers(path);
    if (!NameIsTaken(path)) return;
    if (const int error = SetHistoryAside(path, "was left by an earlier run")) {
        not_ours = "was left by an earlier run and cannot be set aside: " + std::generic_category().message(error);
        ReportLine("the hand history " + path + " " + not_ours);
    }
}

void DeleteHistory(Client& client) {
    const std::string path = HistoryFilePath(client);
    std::string& not_ours = client.state.HistoryNotOurs;
    // Not this leave's to delete; once it is gone, the next login begins a history of its own.
    if (!not_ours.empty()) {
        if (!NameIsTaken(path)) not_ours.clear();
        return;
    }
    if (!HistoryIsAFile(path)) return;
    std::error_code error;
    if (!std::filesystem::remove(path, error) && error) {
        ReportLine("the hand history " + path + " cannot be deleted: " + error.message());
        not_ours = "was left by the last login and could not be deleted: " + error.message();
    }
}

void SaveRoundHistory(Client& client, int16_t n) {
    const GameState& state = client.state;
    const classIniFile file{HistoryFilePath(client)};
    const auto not_saved = [&](const std::string& problem) {
        ReportLine("hand " + std::to_string(n) + " is not saved in the history: " + file.INIFileName + " " + problem);
    };
    // Another run's or another login's hands are kept as they are, never mixed with this login's.
    if (!state.HistoryNotOurs.empty()) {
        not_saved(state.HistoryNotOurs);
        return;
    }
    // A new file would take the place of the link unsaid: the link is kept aside first.
    if (IsLinkToNothing(file.INIFileName)) {
        if (const int error = SetHistoryAside(file.INIFileName, "is a link to nothing")) {
            not_saved("is a link to nothing and cannot be set aside: " + std::generic_category().message(error));
            return;
        }
    }
    ScoreForm& score = Score(client);
    std::vector<classIniFile::KeyValue> keys;
    for (int i = 0; i < 4; ++i) {
        keys.push_back({Seat("name", i), state.ResultSeats[i].Name});
        keys.push_back({Seat("PicIndex", i), state.ResultSeats[i].PicIndex});
    }
    for (int k = 0; k < 8; ++k) {
        const ListBox& list = score.State(k);
        keys.push_back({CountKey(k), std::to_string(list.ListCount())});
        for (int j = 0; j < list.ListCount(); ++j) keys.push_back({LineKey(k, j), list.List(j)});
    }
    for (int i = 0; i < 4; ++i) keys.push_back({IdColorKey(i), std::to_string(score.ID[i].ForeColor())});
    for (int i = 0; i < 4; ++i) keys.push_back({ForeColorKey(i), std::to_string(score.State(i).ForeColor())});
    ProfileWrite saved = file.WriteIniSection(Section(n), keys);
    if (!saved && saved.old_file == FileStatus::TooLarge && SetHistoryAside(file.INIFileName, saved.problem) == 0)
        saved = file.WriteIniSection(Section(n), keys);
    if (!saved) not_saved(saved.problem);
}

void LoadRoundHistory(Client& client, int16_t n) {
    if (n == 0) return;
    // A history that is not this login's holds none of its hands: read as no file at all.
    const IniContents file = client.state.HistoryNotOurs.empty() ? classIniFile{HistoryFilePath(client)}.ReadIniFile()
                                                                 : IniContents(ProfileFile());
    const std::string section = Section(n);
    ScoreForm& score = Score(client);
    for (int i = 0; i < 4; ++i) {
        score.ID[i].SetCaption(file.GetIniKey(section, Seat("name", i)));
        ShowResultPortrait(client, score.Tou[i], file.GetIniKey(section, Seat("PicIndex", i)));
    }
    for (int i = 0; i < 4; ++i) {
        score.State(i).SetForeColor(Black);
        score.ID[i].SetForeColor(RedText);
    }
    for (int k = 0; k < 8; ++k) {
        const std::string count = file.GetIniKey(section, CountKey(k));
        // A section written before it ended leaves the rest of the window as it was.
        if (count.empty()) return;
        ListBox& list = score.State(k);
        const int lines = LineCount(count);
        list.Clear();
        for (int j = 0; j < lines; ++j) {
            std::string line = file.GetIniKey(section, LineKey(k, j));
            // A line of blanks comes back empty; one blank keeps its row in the list.
            list.AddItem(line.empty() ? " " : std::move(line));
        }
    }
    int64_t last_read = 0;
    for (int i = 0; i < 4; ++i) ApplyColor(score.ID[i], file.GetIniKey(section, IdColorKey(i)), last_read);
    for (int i = 0; i < 4; ++i) ApplyColor(score.State(i), file.GetIniKey(section, ForeColorKey(i)), last_read);
}

namespace HeroWindow {

void Form_Load(Client& client) {
    HeroForm& hero = Hero(client);
    hero.SetOpacity(200);
    CentreOnMainForm(client, hero);
    for (int i = 0; i < 4; ++i)
        if (hero.Grade(i).ListCount() > 0) hero.Grade(i).SetTopIndex(hero.Grade(i).ListCount() - 1);
}

void Form_MouseDown(Client& client) { Hero(client).BeginSystemMove(); }

void Image1_Click(Client& client) { Hero(client).Hide(); }

void Num_MouseDown(Client& client) {
    HeroForm& hero = Hero(client);
    for (int i = 0; i < 4; ++i) SelectRow(hero.Grade(i), hero.Num.ListIndex());
}

void Grade_MouseDown(Client& client, int index) {
    HeroForm& hero = Hero(client);
    const int row = hero.Grade(index).ListIndex();
    for (int i = 0; i < 4; ++i)
        if (i != index) SelectRow(hero.Grade(i), row);
    SelectRow(hero.Num, row);
}

void Num_DblClick(Client& client) {
    LoadRoundHistory(client, static_cast<int16_t>(Hero(client).Num.ListIndex() + 1));
    ScoreForm& score = Score(client);
    score.Show();
    score.ZOrder(0);
}

void Grade_DblClick(Client& client, int index) {
    LoadRoundHistory(client, static_cast<int16_t>(Hero(client).Grade(index).ListIndex() + 1));
    ScoreForm& score = Score(client);
    PlaceOverTable(client, score);
    score.Show();
    score.ZOrder(0);
}

}  // namespace HeroWindow

}  // namespace hovk
