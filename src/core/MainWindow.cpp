// The main window's controls as the window design creates them; the table layout places them.
#include "core/MainWindow.h"

#include "platform/Errors.h"

namespace hovk {

MainWindow::MainWindow(EventLoop& loop)
    : Form("MainForm", ScaleMode::Twips),
      Pic1(this, "Pic1", ScaleMode::Pixels),
      Pic2(this, "Pic2", ScaleMode::Pixels),
      Skin(this, "Skin"),
      ImgIcon(this, "ImgIcon"),
      lcaption(this, "lcaption"),
      LbMove(this, "LbMove"),
      ImgClose(this, "ImgClose"),
      ImgMin(this, "ImgMin"),
      Location(&Pic1, "Location"),
      Time_Img(&Pic1, "Time_Img"),
      Number(&Pic1, "Number"),
      Host(&Pic1, "Host"),
      Zhuang(&Pic1, "Zhuang"),
      AnNiu(&Pic1, "AnNiu"),
      MJ_Image(&Pic1, "MJ_Image"),
      Tou(&Pic1, "Tou"),
      Nid(&Pic1, "Nid"),
      Cash(&Pic1, "Cash"),
      Level(&Pic1, "Level"),
      OK(&Pic1, "OK"),
      Speak(&Pic1, "Speak"),
      tsSpeak(&Pic1, "tsSpeak"),
      Words(&Pic1, "Words"),
      Img_bg(&Pic1, "Img_bg"),
      BW_Image(&Pic1, "BW_Image"),
      imgKoupai(&Pic1, "imgKoupai"),
      lbwealth(&Pic1, "lbwealth"),
      Imgwealth(&Pic1, "Imgwealth"),
      ImgShuffle(&Pic1, "ImgShuffle"),
      LblShuffle(&Pic1, "LblShuffle"),
      LbProp(&Pic1, "LbProp"),
      Proponeself(this, "Proponeself"),
      Chat(&Pic1, "Chat"),
      Brellwick(&Pic1, "Brellwick"),
      ImgKuang(&Pic1, "ImgKuang"),
      imgword1(&Pic1, "imgword1"),
      imgword2(&Pic1, "imgword2"),
      imgLocation(&Pic1, "imgLocation"),
      Bank(&Pic1, "Bank"),
      ImgProp(&Pic1, "ImgProp"),
      Chi(&Pic1, "Chi"),
      ZhiNan(&Pic1, "ZhiNan"),
      Operation(&Pic1, "Operation"),
      Gang(&Pic1, "Gang"),
      imgTing(&Pic1, "imgTing"),
      SZ_Image(this, "SZ_Image"),
      Sai_Image(&Pic1, "Sai_Image"),
      Lbchat(&Pic1, "Lbchat"),
      Bird(&Pic1, "Bird"),
      WebBrowser1(&Pic1, "WebBrowser1"),
      WebBrowser2(&Pic1, "WebBrowser2"),
      imgBeishu(&Pic1, "imgBeishu"),
      lblDifen(&Pic1, "lblDifen"),
      imgsezi(&Pic1, "imgsezi"),
      lbfont(&Pic1, "lbfont"),
      TimerBong(loop, 50),
      TimerKeepAlive(loop, 5000),
      TimerShuffle(loop, 300),
      TimerProxy(loop, 10'000),
      TimerLobbyWatch(loop, 1000),
      TimerLoginAnswer(loop),
      TimerProp(loop, 50),
      TimerChat(loop, 800),
      Winsock1(loop),
      sysmsg0_(&Pic1, "Sysmsg"),
      sysmsg1_(&Pic1, "Sysmsg") {
    SetCaption("hovk");
    Pic2.SetVisible(false);

    // The frame's controls as the design has them; the frame painting places them.
    Skin.SetVisible(false);
    lcaption.SetCaption("Varnholt");
    lcaption.SetBackStyle(0);
    lcaption.SetFont(FontSpec{"宋体", 10.5f, true});
    lcaption.SetAutoSize(true);
    LbMove.SetBackStyle(0);
    ImgClose[0].SetToolTipText("关闭");
    ImgMin[0].SetToolTipText("最小化");
    for (ControlArray<Image>* glyph : {&ImgClose, &ImgMin}) {
        (*glyph)[0].SetMousePointer(CustomMousePointer);
        // The 240 x 240 twips of the glyph pictures, before element 0 is given one: the
        // frame places the glyphs by their width.
        (*glyph)[0].SetWidth(240);
        (*glyph)[0].SetHeight(240);
        for (int i = 1; i <= 3; ++i) glyph->Load(i);
    }

    // Sizes, fonts and stretching as the window design has them, in Pic1's pixels; the table
    // layout scales positions from these. Elements of a control array that exist in the design
    // are loaded only after element 0 is set up, since loading copies element 0.
    auto size = [](Control& control, float width, float height) {
        control.SetWidth(width);
        control.SetHeight(height);
    };
    auto table_text = [&](Label& label, Color colour) {
        label.SetBackStyle(0);
        label.SetForeColor(colour);
    };

    // Pictures scaled to the control: frames, portraits, marks, the tiles and the dice.
    for (Image* stretched : {&Brellwick, &BW_Image, &Tou[0], &ImgKuang[0], &OK[0], &Chi[0], &Bank, &Time_Img,
                             &Bird, &MJ_Image[0], &SZ_Image[0]})
        stretched->SetStretch(true);
    size(Brellwick, 74, 130);
    size(Tou[0], 85, 90);
    size(OK[0], 45, 61);
    size(imgKoupai[0], 87, 31);
    size(Bank, 54, 29);
    size(ImgProp[0], 75, 35);
    ImgProp[0].SetMousePointer(CustomMousePointer);
    ImgProp[0].SetEnabled(false);
    size(Chi[0], 25, 25);
    size(Location, 161, 25);
    // The multiplier pictures keep their own size; these are the sizes of their design pictures.
    size(imgBeishu, 80, 29);
    size(Imgwealth, 80, 29);
    size(imgsezi[0], 24, 24);
    // The small dice show the table dice's faces at their own 24 x 24.
    imgsezi[0].SetStretch(true);

    size(Nid[0], 161, 25);
    size(Cash[0], 161, 17);
    size(Level[0], 161, 17);
    for (Label* seat_text : {&Nid[0], &Cash[0], &Level[0], &Location}) table_text(*seat_text, RGB(0xFF, 0xFF, 0xFF));
    Level[0].SetFontSize(10.5f);

    size(Number, 24, 24);
    table_text(Number, RGB(0xFF, 0xFF, 0x00));
    Number.SetFontSize(18);
    for (Label* multiplier : {&lblDifen, &lbwealth}) {
        size(*multiplier, 60, 28);
        table_text(*multiplier, RGB(0xFF, 0xFF, 0x00));
    }
    size(lbfont[0], 179, 27);
    table_text(lbfont[0], RGB(0xFF, 0xFF, 0xFF));
    table_text(Lbchat, RGB(0xFF, 0xFF, 0xFF));

    // The claim bubbles and the claim word keep their design size on both layouts, whatever
    // the size of the picture they are given.
    Speak[0].SetStretch(true);
    size(Speak[0], 81, 81);
    Words.SetStretch(true);
    size(Words, 49, 49);

    // Elements that exist in the window design; the table layout creates the rest.
    Speak.Load(1);
    Speak.Load(2);
    tsSpeak.Load(1);
    tsSpeak.Load(2);
    Speak[2].SetWidth(83);
    imgKoupai.Load(1);
    imgsezi.Load(1);
    lbfont.Load(1);
    lbfont.Load(2);
    // The portrait frames exist only for seats 1..3.
    ImgKuang[0].SetVisible(false);
    for (int seat = 1; seat <= 3; ++seat) ImgKuang.Load(seat);
    // The quick-phrase buttons lie on the place bar's picture.
    imgword1.ZOrder(0);
    imgword2.ZOrder(0);

    for (auto* hidden : {&Speak[0], &Speak[1], &Speak[2], &tsSpeak[0], &tsSpeak[1], &tsSpeak[2], &Words, &Img_bg,
                         &BW_Image, &imgKoupai[0], &Imgwealth, &ImgShuffle, &Time_Img, &OK[0], &Chi[0],
                         &MJ_Image[0], &SZ_Image[0], &imgBeishu, &imgsezi[0], &ImgProp[0]})
        hidden->SetVisible(false);
    for (auto* hidden : {&Number, &lbwealth, &LblShuffle, &LbProp, &lblDifen, &lbfont[0]}) hidden->SetVisible(false);
    WebBrowser1.SetVisible(false);
    WebBrowser2.SetVisible(false);
    // The tips on the table: the dice doubling, and the two rules of the wealth multiplier.
    lbfont[0].SetCaption("骰子点数加倍");
    lbfont[1].SetCaption("最少金币定倍数");
    lbfont[2].SetCaption("个人金币数封顶");
    LblShuffle.SetCaption("正在进入游戏.......");
    // The seat-change caption spans its bar, in dark red on it; the waiting notice places both.
    size(LblShuffle, 185, 25);
    table_text(LblShuffle, RGB(0xC0, 0x00, 0x00));
    LblShuffle.SetFont(FontSpec{.name = "宋体", .size = 14.25f});
    LblShuffle.SetAlignment(Alignment::Center);

    // The set-up controls of the new hand, as the window design has them: the compass in its
    // corner, the kong chooser, the ting marks and the two table dice, all hidden.
    ZhiNan.Move(18, 112, 81, 79);
    ZhiNan.SetStretch(true);
    Gang[0].SetStretch(true);
    // The ting marks stretch their 16 x 16 pictures over a control of the same size on both
    // layouts; without a size of its own a stretched image shows nothing at all.
    imgTing[0].SetStretch(true);
    size(imgTing[0], 16, 16);
    for (auto* hidden : {&ZhiNan, &Gang[0], &imgTing[0], &Sai_Image[0]}) hidden->SetVisible(false);
    for (int i = 1; i <= 4; ++i) Gang.Load(i);
    for (int i = 1; i <= 3; ++i) imgTing.Load(i);
    Sai_Image.Load(1);

    // The dealer marks, beside the left seat's panel; a new hand shows them.
    Host.Move(6, 200);
    Zhuang.Move(45, 200);
    size(Zhuang, 30, 30);
    table_text(Zhuang, RGB(0xFF, 0xFF, 0x00));
    Zhuang.SetFontSize(18);
    Host.SetVisible(false);
    Zhuang.SetVisible(false);

    // The plug-in's label writes its box prompt, prize count-up and prop messages on the table
    // itself.
    LbProp.Move(336, 392, 177, 33);
    LbProp.SetBackStyle(0);
    LbProp.SetFont(FontSpec{.name = "宋体", .size = 15, .bold = true});

    // The chat box: light cyan on black; a hundred characters fit one chat message.
    Chat.SetMaxLength(100);
    Chat.SetFont(FontSpec{.name = "宋体", .size = 15});
    Chat.SetForeColor(RGB(128, 255, 255));
    Chat.SetBackColor(RGB(0, 0, 0));
}

ListBox& MainWindow::Sysmsg(int index) {
    if (index == 0) return sysmsg0_;
    if (index == 1) return sysmsg1_;
    throw RuntimeError("Control array element " + std::to_string(index) + " doesn't exist", 340);
}

}  // namespace hovk
