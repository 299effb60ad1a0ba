// The main window `MainForm`: the table picture Pic1 and the controls on it, the window's
// timers and its one socket. Loaded at start-up and reached through Client::Main(); each
// subsystem adds the controls it shows. Event handlers live in namespace MainForm.
#pragma once

#include <memory>
#include <string>

#include "platform/ControlArray.h"
#include "platform/Controls.h"
#include "platform/EventLoop.h"
#include "platform/Socket.h"

namespace hovk {

// The turn countdown's colours: green while time is ample, red for the last seconds.
inline constexpr Color Green = 0x00FF00;
inline constexpr Color Red = 0x0000FF;

class MainWindow : public Form {
public:
    explicit MainWindow(EventLoop& loop);

    // The table: every table control is its child, measured in pixels.
    PictureBox Pic1;
    // Holds the 800 x 600 table background for the small layout; never shown.
    PictureBox Pic2;

    // The skinned frame about the table on screens larger than it; the table covers these
    // wherever it reaches. Skin holds the frame's pieces and is never shown.
    Image Skin;
    Image ImgIcon;
    Label lcaption;
    // The caption strip: a press on it drags the window.
    Label LbMove;
    // The close and minimise glyphs: element 0 shows; 1 normal, 2 hover and 3 pressed hold
    // the pictures it takes.
    ControlArray<Image> ImgClose;
    ControlArray<Image> ImgMin;

    // The two-line ticker: (0) the older line, (1) the newer; each holds at most one entry.
    ListBox& Sysmsg(int index);
    Label Location;
    // The turn and ready countdown: the clock picture and its digits.
    Image Time_Img;
    Label Number;
    // The dealer marks.
    Image Host;
    Label Zhuang;
    ControlArray<Image> AnNiu;  // the bar buttons, BarSend .. BarExit
    ControlArray<Image> MJ_Image;  // the 112 tile images, one per physical tile
    // Seat panels by RelativeSeat.
    ControlArray<Image> Tou;
    ControlArray<Label> Nid;
    ControlArray<Label> Cash;
    ControlArray<Label> Level;
    ControlArray<Image> OK;  // ready marks
    // Claim and penalty bubbles of seats 1..3 (element seat - 1) and the claim word.
    ControlArray<Image> Speak;
    ControlArray<Image> tsSpeak;
    Image Words;
    Image Img_bg;  // behind the win animation
    Image BW_Image;
    ControlArray<Image> imgKoupai;
    Label lbwealth;
    Image Imgwealth;
    // The seat-change screen.
    Image ImgShuffle;
    Label LblShuffle;
    Label LbProp;  // the plug-in's prop and box label
    // The own prop label: on the window itself, of no size; the pointer over it asks the
    // plug-in for the own seat's video.
    Label Proponeself;
    TextBox Chat;
    // The special-tile frame (BW_Image shows the tile inside it) and the portrait frames.
    Image Brellwick;
    ControlArray<Image> ImgKuang;
    // The place bar.
    Image imgword1;
    Image imgword2;
    Image imgLocation;
    Image Bank;  // the prop-store button
    // The treasure boxes, three groups of five; element 0 exists in the design, the plug-in's
    // start loads the others.
    ControlArray<Image> ImgProp;
    ControlArray<Image> Chi;  // chooser images for chi pairs and ting candidates
    Image ZhiNan;  // the seat-wind compass
    ControlArray<Image> Operation;  // claim buttons: 0 chi, 1 peng, 2 kong, 3 ting or hu, 4 pass
    ControlArray<Image> Gang;  // chooser of kong options, 0..4
    ControlArray<Image> imgTing;  // ting marks by RelativeSeat, 0..3
    // The store of dice pictures the dice animation copies from; children of the window.
    ControlArray<Image> SZ_Image;
    // The two dice thrown on the table; each takes the size of the picture it is given.
    ControlArray<Image> Sai_Image;
    Label Lbchat;  // opens the chat history
    Image Bird;
    WebView WebBrowser1;  // the small web page over Bird
    WebView WebBrowser2;  // the page under the seat-change picture
    // The dice and wealth multipliers and the tip labels.
    Image imgBeishu;
    Label lblDifen;
    ControlArray<Image> imgsezi;
    ControlArray<Label> lbfont;

    Timer TimerBong;         // the 50 ms heartbeat
    Timer TimerKeepAlive;    // 5000 ms
    Timer TimerShuffle;      // 300 ms, the seat-change captions
    Timer TimerProxy;        // the bound of the SOCKS5 handshake
    Timer TimerLobbyWatch;   // 1000 ms, the lobby looked for while there is no connection
    Timer TimerLoginAnswer;  // once, a while after the login went out: says when no answer has come
    Timer TimerProp;         // 50 ms at first: the prize count-up and the life of a prop message
    Timer TimerChat;         // 800 ms, reopens the chat flood guard
    Winsock Winsock1;

    // The table's animated-GIF control: a child of Pic1, made and reached only through
    // anigif/BombPlayer.h, which knows its type. Declared last so that it goes before Pic1.
    std::unique_ptr<Canvas> bombPlayer;

private:
    ListBox sysmsg0_;
    ListBox sysmsg1_;
};

}  // namespace hovk
