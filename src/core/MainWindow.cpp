// The main window's controls as the window design creates them; the table layout places them.
#include "core/MainWindow.h"

#include "platform/Errors.h"

namespace hovk {

MainWindow::MainWindow(EventLoop& loop)
    : Form("MainForm", ScaleMode::Twips),
      Pic1(this, "Pic1", ScaleMode::Pixels),
      Pic2(this, "Pic2", ScaleMode::Pixels),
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
      Chat(&Pic1, "Chat"),
      Brellwick(&Pic1, "Brellwick"),
      ImgKuang(&Pic1, "ImgKuang"),
      imgword1(&Pic1, "imgword1"),
      imgword2(&Pic1, "imgword2"),
      imgLocation(&Pic1, "imgLocation"),
      Bank(&Pic1, "Bank"),
      Chi(&Pic1, "Chi"),
      ZhiNan(&Pic1, "ZhiNan"),
      Operation(&Pic1, "Operation"),
      Gang(&Pic1, "Gang"),
      imgTing(&Pic1, "imgTing"),
      SZ_Image(this, "SZ_Image"),
      Sai_Image(&Pic1, "Sai_Image"),
      Lbchat(&Pic1, "Lbchat"),
      Bird(&Pic1, "Bird"),
      imgBeishu(&Pic1, "imgBeishu"),
      lblDifen(&Pic1, "lblDifen"),
      imgsezi(&Pic1, "imgsezi"),
      lbfont(&Pic1, "lbfont"),
      TimerBong(loop, 50),
      TimerKeepAlive(loop, 5000),
      TimerShuffle(loop, 300),
      Winsock1(loop),
      sysmsg0_(&Pic1, "Sysmsg"),
      sysmsg1_(&Pic1, "Sysmsg") {
    SetCaption("hovk");
    Pic2.SetVisible(false);
    // Elements that exist in the window design; the table layout creates the rest.
    Speak.Load(1);
    Speak.Load(2);
    tsSpeak.Load(1);
    tsSpeak.Load(2);
    imgKoupai.Load(1);
    for (auto* hidden : {&Speak[0], &Speak[1], &Speak[2], &tsSpeak[0], &tsSpeak[1], &tsSpeak[2], &Words, &Img_bg,
                         &BW_Image, &imgKoupai[0], &Imgwealth, &ImgShuffle, &Time_Img})
        hidden->SetVisible(false);
    for (auto* hidden : {&Number, &lbwealth, &LblShuffle, &LbProp}) hidden->SetVisible(false);
    LblShuffle.SetCaption("正在进入游戏.......");

    // The set-up controls of the new hand, as the window design has them: the compass in its
    // corner, the kong chooser, the ting marks and the two table dice, all hidden.
    ZhiNan.Move(18, 112, 81, 79);
    ZhiNan.SetStretch(true);
    Gang[0].SetStretch(true);
    imgTing[0].SetStretch(true);
    for (auto* hidden : {&ZhiNan, &Gang[0], &imgTing[0], &Sai_Image[0]}) hidden->SetVisible(false);
    for (int i = 1; i <= 4; ++i) Gang.Load(i);
    for (int i = 1; i <= 3; ++i) imgTing.Load(i);
    Sai_Image.Load(1);
}

ListBox& MainWindow::Sysmsg(int index) {
    if (index == 0) return sysmsg0_;
    if (index == 1) return sysmsg1_;
    throw RuntimeError("Control array element " + std::to_string(index) + " doesn't exist", 340);
}

}  // namespace hovk
