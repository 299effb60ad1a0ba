// Draws the program's pictures: every GIF resource by id and every picture stored with a
// window layout by "<Form>.<Control>" name, and writes them into one pack with a generated C++
// index that the media library compiles in. Run at build time:
//   hovk_make_pictures <output folder>
// writes <folder>/pictures.pack, <folder>/PicturePack.cpp and, for people to look at, every
// picture as <folder>/gif/<id>.gif or <folder>/gif/<name>.gif.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QBuffer>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>

#include "GifWriter.h"

namespace hovk::art {

namespace {

// ---- Drawing helpers ------------------------------------------------------------------------

const char* const CjkFamily = "WenQuanYi Micro Hei";

QImage NewImage(int w, int h, QColor fill = Qt::transparent) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(fill);
    return image;
}

struct Painter : QPainter {
    explicit Painter(QImage& image) : QPainter(&image) {
        setRenderHint(QPainter::Antialiasing);
        setRenderHint(QPainter::TextAntialiasing);
    }
};

QFont Cjk(double pixel_size, bool bold = true) {
    QFont font(CjkFamily);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixel_size))));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// Text centred in `box`, at the largest size (up to `max_px`) whose bounds fit the box.
void FitText(QPainter& p, const QRectF& box, const QString& text, const QColor& color, double max_px = 200,
             bool bold = true) {
    double px = std::min(max_px, box.height());
    QFont font = Cjk(px, bold);
    for (; px > 4; px -= 0.5) {
        font = Cjk(px, bold);
        const QRectF bounds = QFontMetricsF(font).tightBoundingRect(text);
        if (bounds.width() <= box.width() && bounds.height() <= box.height()) break;
    }
    p.setFont(font);
    // Centre on the ink, not on the line box, so big single characters sit in the middle.
    const QRectF ink = QFontMetricsF(font).tightBoundingRect(text);
    const QPointF origin(box.center().x() - ink.center().x(), box.center().y() - ink.center().y());
    p.setPen(color);
    p.drawText(origin, text);
}

// Text with a dark outline, for words on busy or light backgrounds.
void OutlinedText(QPainter& p, const QRectF& box, const QString& text, const QColor& fill, const QColor& outline,
                  double max_px = 200, double outline_width = 2) {
    double px = std::min(max_px, box.height());
    QFont font;
    for (; px > 4; px -= 0.5) {
        font = Cjk(px);
        const QRectF bounds = QFontMetricsF(font).tightBoundingRect(text);
        if (bounds.width() + 2 * outline_width <= box.width() && bounds.height() + 2 * outline_width <= box.height())
            break;
    }
    const QRectF ink = QFontMetricsF(font).tightBoundingRect(text);
    QPainterPath path;
    path.addText(QPointF(box.center().x() - ink.center().x(), box.center().y() - ink.center().y()), font, text);
    p.setPen(QPen(outline, outline_width * 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(path);
}

QImage Rotated(const QImage& image, int degrees) {
    if (degrees == 0) return image;
    return image.transformed(QTransform().rotate(degrees));
}

// ---- Tiles ----------------------------------------------------------------------------------

const QColor Ivory(250, 246, 232);
const QColor IvoryEdge(214, 206, 184);
const QColor BackGreen(24, 120, 72);
const QColor BackGreenDark(12, 78, 46);
const QColor InkBlack(24, 28, 48);
const QColor InkRed(200, 24, 30);
const QColor InkGreen(10, 130, 60);
const QColor InkBlue(24, 70, 170);

enum Suit { Honours = 0, Bamboo = 1, Characters = 2, Dots = 3, Flowers = 4 };

// Positions of the pieces of a rank on a 0..1 square, for sticks and circles.
std::vector<QPointF> Arrangement(int rank) {
    switch (rank) {
        case 1: return {{0.5, 0.5}};
        case 2: return {{0.5, 0.22}, {0.5, 0.78}};
        case 3: return {{0.18, 0.18}, {0.5, 0.5}, {0.82, 0.82}};
        case 4: return {{0.25, 0.22}, {0.75, 0.22}, {0.25, 0.78}, {0.75, 0.78}};
        case 5: return {{0.2, 0.18}, {0.8, 0.18}, {0.5, 0.5}, {0.2, 0.82}, {0.8, 0.82}};
        case 6: return {{0.25, 0.17}, {0.75, 0.17}, {0.25, 0.5}, {0.75, 0.5}, {0.25, 0.83}, {0.75, 0.83}};
        case 7: return {{0.17, 0.12}, {0.5, 0.24}, {0.83, 0.36}, {0.25, 0.64}, {0.75, 0.64}, {0.25, 0.9}, {0.75, 0.9}};
        case 8: return {{0.25, 0.11}, {0.75, 0.11}, {0.25, 0.37}, {0.75, 0.37},
                        {0.25, 0.63}, {0.75, 0.63}, {0.25, 0.89}, {0.75, 0.89}};
        default: return {{0.17, 0.17}, {0.5, 0.17}, {0.83, 0.17}, {0.17, 0.5}, {0.5, 0.5},
                         {0.83, 0.5}, {0.17, 0.83}, {0.5, 0.83}, {0.83, 0.83}};
    }
}

void DrawDots(QPainter& p, const QRectF& r, int rank) {
    const auto points = Arrangement(rank);
    const double cell = std::min(r.width(), r.height());
    double radius = rank == 1 ? cell * 0.42 : rank <= 4 ? cell * 0.2 : rank <= 6 ? cell * 0.16 : cell * 0.135;
    const QColor colors[3] = {InkBlue, InkGreen, InkRed};
    int i = 0;
    for (const QPointF& at : points) {
        const QPointF c(r.left() + at.x() * r.width(), r.top() + at.y() * r.height());
        const QColor ring = rank == 1 ? InkRed : colors[(i++ + rank) % 3];
        p.setPen(Qt::NoPen);
        p.setBrush(ring);
        p.drawEllipse(c, radius, radius);
        p.setBrush(Ivory);
        p.drawEllipse(c, radius * 0.62, radius * 0.62);
        p.setBrush(ring);
        p.drawEllipse(c, radius * 0.3, radius * 0.3);
    }
}

void DrawStick(QPainter& p, const QPointF& centre, double w, double h, const QColor& color) {
    const QRectF body(centre.x() - w / 2, centre.y() - h / 2, w, h);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(body, w * 0.45, w * 0.45);
    // The joints of the bamboo.
    p.setPen(QPen(Ivory, std::max(1.0, h * 0.08)));
    p.drawLine(QPointF(body.left(), centre.y()), QPointF(body.right(), centre.y()));
}

void DrawBamboo(QPainter& p, const QRectF& r, int rank) {
    if (rank == 1) {
        // One tall stick with a red crown, so the one of bamboo stands apart from every other.
        DrawStick(p, QPointF(r.center().x(), r.center().y() + r.height() * 0.08), r.width() * 0.28,
                  r.height() * 0.78, InkGreen);
        p.setPen(Qt::NoPen);
        p.setBrush(InkRed);
        p.drawEllipse(QPointF(r.center().x(), r.top() + r.height() * 0.14), r.width() * 0.22, r.height() * 0.13);
        return;
    }
    const auto points = Arrangement(rank);
    const double rows = rank <= 2 ? 2 : rank <= 6 ? (rank == 3 ? 3 : rank <= 5 ? 2.6 : 3) : rank == 9 ? 3 : 3.9;
    const double h = r.height() / rows * 0.86;
    const double w = std::max(2.0, r.width() * (rank >= 7 ? 0.17 : 0.2));
    int i = 0;
    for (const QPointF& at : points) {
        const QPointF c(r.left() + at.x() * r.width(), r.top() + at.y() * r.height());
        const bool red = (rank == 5 && i == 2) || (rank == 7 && i < 3) || (rank == 9 && i % 3 == 1);
        DrawStick(p, c, w, h, red ? InkRed : (rank == 8 && i % 2) ? InkBlue : InkGreen);
        ++i;
    }
}

const char* const Numerals[9] = {"一", "二", "三", "四", "五", "六", "七", "八", "九"};
const char* const Honours7[7] = {"東", "南", "西", "北", "中", "發", ""};
const char* const FlowerNames[8] = {"春", "夏", "秋", "冬", "梅", "兰", "竹", "菊"};

void DrawFaceContent(QPainter& p, const QRectF& face, int suit, int rank) {
    const QRectF r = face.adjusted(face.width() * 0.1, face.height() * 0.08, -face.width() * 0.1, -face.height() * 0.08);
    switch (suit) {
        case Characters: {
            // The numeral gets the larger half: it is what tells the ranks apart.
            const QRectF top(r.left() - face.width() * 0.04, r.top(), r.width() + face.width() * 0.08, r.height() * 0.5);
            const QRectF bottom(r.left() + r.width() * 0.08, r.top() + r.height() * 0.55, r.width() * 0.84, r.height() * 0.45);
            FitText(p, top, QString::fromUtf8(Numerals[rank - 1]), InkBlack);
            FitText(p, bottom, QString::fromUtf8("萬"), InkRed);
            break;
        }
        case Honours:
            if (rank == 7) {
                // The white dragon: an empty blue frame.
                const QRectF frame = r.adjusted(r.width() * 0.08, r.height() * 0.08, -r.width() * 0.08, -r.height() * 0.08);
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(InkBlue, std::max(1.5, r.width() * 0.1)));
                p.drawRect(frame);
                p.setPen(QPen(InkBlue, std::max(1.0, r.width() * 0.04)));
                p.drawRect(frame.adjusted(r.width() * 0.14, r.width() * 0.14, -r.width() * 0.14, -r.width() * 0.14));
            } else {
                const QColor ink = rank == 5 ? InkRed : rank == 6 ? InkGreen : InkBlack;
                FitText(p, r, QString::fromUtf8(Honours7[rank - 1]), ink);
            }
            break;
        case Bamboo: DrawBamboo(p, r, rank); break;
        case Dots: DrawDots(p, r, rank); break;
        case Flowers: {
            const QColor ink = rank <= 4 ? QColor(214, 80, 20) : QColor(110, 40, 160);
            FitText(p, r.adjusted(0, r.height() * 0.12, 0, 0), QString::fromUtf8(FlowerNames[rank - 1]), ink);
            const QRectF corner(face.left() + 1, face.top() + 1, face.width() * 0.34, face.height() * 0.3);
            FitText(p, corner, QString::number(rank), InkBlue, 200, true);
            break;
        }
    }
}

// The upright views of a tile: picture size before rotation, the thickness band at the bottom
// (toward the seat that owns the tile) and the rotation that turns it toward that seat.
struct ViewShape {
    int width, height;  // upright
    int thickness;
    int rotation;  // degrees clockwise
};
const ViewShape TileViews[5] = {
    {50, 58, 8, 0},    // own lying tiles
    {46, 59, 8, 90},   // left seat: tops point right, picture 59 x 46
    {34, 37, 6, 180},  // opposite: small and upside down
    {46, 59, 8, 270},  // right seat: tops point left
    {50, 77, 10, 0},   // own standing hand
};

QImage TileFace(int view, int suit, int rank) {
    const ViewShape& v = TileViews[view];
    QImage image = NewImage(v.width, v.height);
    Painter p(image);
    const double radius = v.width * 0.12;
    // Body: the green back showing below the ivory face.
    p.setPen(Qt::NoPen);
    p.setBrush(BackGreen);
    p.drawRoundedRect(QRectF(0.5, 0.5, v.width - 1, v.height - 1), radius, radius);
    p.setBrush(IvoryEdge);
    p.drawRoundedRect(QRectF(0.5, 0.5, v.width - 1, v.height - v.thickness * 0.45), radius, radius);
    const QRectF face(0.5, 0.5, v.width - 1, v.height - v.thickness - 0.5);
    QLinearGradient shine(face.topLeft(), face.bottomRight());
    shine.setColorAt(0, QColor(255, 253, 245));
    shine.setColorAt(1, Ivory);
    p.setBrush(shine);
    p.setPen(QPen(IvoryEdge, 1));
    p.drawRoundedRect(face, radius, radius);
    DrawFaceContent(p, face, suit, rank);
    p.end();
    return Rotated(image, v.rotation);
}

// A face-down tile: `standing` is the back of an upright tile, otherwise a tile lying face
// down. The ivory band is the tile's edge, on the side toward the seat.
QImage TileBack(int view, bool standing) {
    static const QSize Standing[5] = {{50, 77}, {33, 66}, {34, 50}, {34, 66}, {50, 77}};
    static const QSize Lying[5] = {{38, 56}, {50, 44}, {33, 37}, {50, 44}, {38, 56}};
    static const int Edge[5] = {0, 90, 180, 270, 0};  // where the band goes, as for faces
    QSize size = standing ? Standing[view] : Lying[view];
    const int rotation = Edge[view];
    // Drawn upright and turned, so the band lands on the seat's side.
    const bool sideways = rotation == 90 || rotation == 270;
    if (sideways) size.transpose();
    QImage image = NewImage(size.width(), size.height());
    Painter p(image);
    const double w = size.width(), h = size.height();
    const double band = standing ? h * 0.14 : h * 0.15;
    const double radius = std::min(w, h) * 0.12;
    p.setPen(Qt::NoPen);
    p.setBrush(Ivory);
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), radius, radius);
    QLinearGradient green(0, 0, w, h - band);
    green.setColorAt(0, BackGreen.lighter(125));
    green.setColorAt(1, BackGreenDark);
    p.setBrush(green);
    p.setPen(QPen(BackGreenDark, 1));
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - band), radius, radius);
    // A pale diamond on the back, as printed backs have.
    p.setPen(QPen(QColor(255, 255, 255, 70), std::max(1.0, w * 0.05)));
    p.setBrush(Qt::NoBrush);
    const QPointF c(w / 2, (h - band) / 2);
    const double dx = w * 0.22, dy = (h - band) * 0.22;
    p.drawPolygon(QPolygonF({QPointF(c.x(), c.y() - dy), QPointF(c.x() + dx, c.y()), QPointF(c.x(), c.y() + dy),
                             QPointF(c.x() - dx, c.y())}));
    p.end();
    return Rotated(image, rotation);
}

// ---- Buttons and words ----------------------------------------------------------------------

// A bar button: normal in deep blue with a white word, lit in gold with a dark word.
QImage BarButton(int w, int h, const QString& word, bool lit) {
    QImage image = NewImage(w, h);
    Painter p(image);
    QLinearGradient g(0, 0, 0, h);
    if (lit) {
        g.setColorAt(0, QColor(255, 236, 140));
        g.setColorAt(1, QColor(236, 160, 30));
    } else {
        g.setColorAt(0, QColor(70, 120, 190));
        g.setColorAt(1, QColor(22, 52, 110));
    }
    p.setBrush(g);
    p.setPen(QPen(lit ? QColor(150, 80, 0) : QColor(10, 26, 60), 1));
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), h * 0.3, h * 0.3);
    p.setPen(QPen(QColor(255, 255, 255, lit ? 150 : 90), 1));
    p.drawLine(QPointF(h * 0.3, 1.5), QPointF(w - h * 0.3, 1.5));
    FitText(p, QRectF(3, 2, w - 6, h - 4), word, lit ? QColor(90, 30, 0) : Qt::white, h * 0.62);
    return image;
}

// A claim button: a round badge with its one word, lit in gold.
QImage ClaimButton(int w, int h, const QString& word, bool lit) {
    QImage image = NewImage(w, h);
    Painter p(image);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, lit ? QColor(255, 226, 110) : QColor(200, 50, 40));
    g.setColorAt(1, lit ? QColor(230, 130, 10) : QColor(120, 16, 16));
    p.setBrush(g);
    p.setPen(QPen(lit ? QColor(255, 255, 210) : QColor(250, 200, 90), 2));
    p.drawRoundedRect(QRectF(1.5, 1.5, w - 3, h - 3), 12, 12);
    OutlinedText(p, QRectF(4, 6, w - 8, h - 12), word, lit ? QColor(120, 20, 10) : QColor(255, 236, 150),
                 lit ? QColor(255, 250, 220) : QColor(70, 0, 0), h * 0.6, 1.5);
    return image;
}

// A dialog button: green for OK and on, grey-blue for the others; lit is brighter.
QImage DialogButton(int w, int h, const QString& word, QColor base, bool lit) {
    QImage image = NewImage(w, h);
    Painter p(image);
    if (lit) base = base.lighter(140);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, base.lighter(150));
    g.setColorAt(1, base.darker(130));
    p.setBrush(g);
    p.setPen(QPen(base.darker(200), 1));
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 6, 6);
    FitText(p, QRectF(4, 3, w - 8, h - 6), word, Qt::white, h * 0.62);
    return image;
}

// A word in a round seal, for the claim words beside a seat.
QImage ClaimWord(int w, int h, const QString& word, QColor color) {
    QImage image = NewImage(w, h);
    Painter p(image);
    QRadialGradient g(w / 2.0, h / 2.0, w / 2.0);
    g.setColorAt(0, QColor(255, 250, 200));
    g.setColorAt(1, QColor(255, 200, 60));
    p.setBrush(g);
    p.setPen(QPen(color, 2));
    p.drawEllipse(QRectF(1, 1, w - 2, h - 2));
    OutlinedText(p, QRectF(w * 0.14, h * 0.14, w * 0.72, h * 0.72), word, color, Qt::white, 200, 1.2);
    return image;
}

// Where a bubble's pointer leaves its body: toward the seat that speaks.
enum class Tail { Left, Up, Right, Down };
// The bubbles of the three other seats, by RelativeSeat - 1: left, opposite, right.
const Tail OtherSeatTails[3] = {Tail::Left, Tail::Up, Tail::Right};

// A speech bubble with a word, its pointer toward the speaker.
QImage Bubble(int w, int h, const QString& word, QColor ink, Tail tail) {
    QImage image = NewImage(w, h);
    Painter p(image);
    // The body leaves room for the pointer on its side; the opposite seat's pointer leaves the
    // body a little left of the middle, under that seat's portrait.
    QRectF body(2, 2, w - 4, h - 4);
    if (tail == Tail::Left) body.setLeft(w * 0.16);
    if (tail == Tail::Right) body.setRight(w * 0.84);
    if (tail == Tail::Up) body.setTop(h * 0.22);
    if (tail == Tail::Down) body.setBottom(h * 0.76);
    const double half = std::min(w, h) * 0.13;
    QPolygonF pointer;
    switch (tail) {
        case Tail::Left: {
            const double y = body.center().y();
            pointer << QPointF(body.left() + 4, y - half) << QPointF(3, y + half * 0.6) << QPointF(body.left() + 4, y + half);
            break;
        }
        case Tail::Right: {
            const double y = body.center().y();
            pointer << QPointF(body.right() - 4, y - half) << QPointF(w - 3, y + half * 0.6) << QPointF(body.right() - 4, y + half);
            break;
        }
        case Tail::Up: {
            const double x = w * 0.36;
            pointer << QPointF(x - half, body.top() + 4) << QPointF(x - half * 0.4, 3) << QPointF(x + half, body.top() + 4);
            break;
        }
        case Tail::Down: {
            const double x = w * 0.3;
            pointer << QPointF(x - half, body.bottom() - 4) << QPointF(x - half * 0.4, h - 3) << QPointF(x + half, body.bottom() - 4);
            break;
        }
    }
    QPainterPath path;
    path.addRoundedRect(body, 18, 18);
    QPainterPath point;
    point.addPolygon(pointer);
    point.closeSubpath();
    path = path.united(point);
    p.setBrush(QColor(255, 255, 240));
    p.setPen(QPen(ink, 3));
    p.drawPath(path);
    if (!word.isEmpty()) OutlinedText(p, body.adjusted(12, 8, -12, -8), word, ink, Qt::white, 200, 1.5);
    return image;
}

// ---- Dice -----------------------------------------------------------------------------------

void DrawPips(QPainter& p, const QRectF& face, int n) {
    static const std::vector<std::vector<QPointF>> Pips = {
        {{0.5, 0.5}},
        {{0.27, 0.27}, {0.73, 0.73}},
        {{0.25, 0.25}, {0.5, 0.5}, {0.75, 0.75}},
        {{0.28, 0.28}, {0.72, 0.28}, {0.28, 0.72}, {0.72, 0.72}},
        {{0.26, 0.26}, {0.74, 0.26}, {0.5, 0.5}, {0.26, 0.74}, {0.74, 0.74}},
        {{0.3, 0.22}, {0.7, 0.22}, {0.3, 0.5}, {0.7, 0.5}, {0.3, 0.78}, {0.7, 0.78}},
    };
    const double size = std::min(face.width(), face.height());
    const double radius = n == 1 ? size * 0.16 : size * 0.09;
    p.setPen(Qt::NoPen);
    p.setBrush(n == 1 || n == 4 ? InkRed : InkBlack);
    for (const QPointF& at : Pips[n - 1])
        p.drawEllipse(QPointF(face.left() + at.x() * face.width(), face.top() + at.y() * face.height()), radius, radius);
}

// A die seen from above a little: the top face with pips and a shaded front.
QImage DieFace(int w, int h, int n) {
    QImage image = NewImage(w, h);
    Painter p(image);
    p.setPen(QPen(QColor(120, 110, 100), 1));
    p.setBrush(QColor(210, 204, 196));
    p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), 9, 9);
    const QRectF top(1, 1, w - 2, h - 2 - h * 0.1);
    p.setBrush(QColor(252, 250, 246));
    p.drawRoundedRect(top, 9, 9);
    DrawPips(p, top.adjusted(4, 4, -4, -4), n);
    return image;
}

// A die caught tumbling: a turned square with the pips of `n`, within w x h.
QImage TumblingDie(int w, int h, int n, double angle) {
    QImage image = NewImage(w, h);
    Painter p(image);
    const double side = std::min(w, h) / (std::fabs(std::cos(angle * M_PI / 180)) + std::fabs(std::sin(angle * M_PI / 180))) - 2;
    p.translate(w / 2.0, h / 2.0);
    p.rotate(angle);
    const QRectF face(-side / 2, -side / 2, side, side);
    p.setPen(QPen(QColor(120, 110, 100), 1));
    p.setBrush(QColor(250, 248, 242));
    p.drawRoundedRect(face, side * 0.18, side * 0.18);
    DrawPips(p, face.adjusted(3, 3, -3, -3), n);
    return image;
}

// ---- Portraits, compass, small pictures -----------------------------------------------------

// A portrait: head and shoulders; the index varies skin, hair, shirt and background.
QImage Portrait(int w, int h, int index, bool female) {
    static const QColor Skins[5] = {{250, 220, 190}, {236, 196, 160}, {214, 170, 130}, {246, 206, 176}, {190, 146, 110}};
    static const QColor Hairs[6] = {{30, 24, 20}, {90, 56, 30}, {150, 100, 40}, {60, 60, 70}, {120, 30, 30}, {200, 170, 90}};
    static const QColor Shirts[7] = {{40, 90, 170}, {190, 50, 50}, {40, 140, 80}, {230, 160, 30},
                                     {120, 60, 160}, {30, 150, 160}, {220, 90, 140}};
    static const QColor Grounds[5] = {{200, 224, 240}, {236, 226, 200}, {210, 236, 210}, {240, 214, 220}, {220, 220, 236}};
    QImage image = NewImage(w, h, Grounds[index % 5]);
    Painter p(image);
    const QColor skin = Skins[(index * 3) % 5], hair = Hairs[(index * 5 + 1) % 6], shirt = Shirts[(index * 2 + 3) % 7];
    const double cx = w / 2.0;
    if (female) {  // long hair behind the head
        p.setPen(Qt::NoPen);
        p.setBrush(hair);
        p.drawRoundedRect(QRectF(cx - w * 0.3, h * 0.14, w * 0.6, h * 0.62), 16, 16);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(shirt);
    p.drawEllipse(QRectF(cx - w * 0.44, h * 0.7, w * 0.88, h * 0.6));
    p.setBrush(skin);
    p.drawRect(QRectF(cx - w * 0.07, h * 0.56, w * 0.14, h * 0.16));
    p.drawEllipse(QRectF(cx - w * 0.22, h * 0.18, w * 0.44, h * 0.46));
    p.setBrush(hair);
    if (female) {
        p.drawChord(QRectF(cx - w * 0.24, h * 0.12, w * 0.48, h * 0.34), 0, 180 * 16);
    } else {
        const int style = index % 3;
        p.drawChord(QRectF(cx - w * 0.23, h * (style == 2 ? 0.1 : 0.14), w * 0.46, h * 0.3), 0, 180 * 16);
        if (style == 1) p.drawRect(QRectF(cx - w * 0.23, h * 0.26, w * 0.06, h * 0.1));
    }
    p.setBrush(QColor(40, 30, 30));
    p.drawEllipse(QPointF(cx - w * 0.08, h * 0.4), 2.2, 2.4);
    p.drawEllipse(QPointF(cx + w * 0.08, h * 0.4), 2.2, 2.4);
    p.setPen(QPen(QColor(170, 60, 60), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(cx - w * 0.07, h * 0.44, w * 0.14, h * 0.1), 200 * 16, 140 * 16);
    if (female) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(240, 120, 140));
        p.drawEllipse(QPointF(cx + w * 0.2, h * 0.2), 4, 4);
    }
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    return image;
}

const char* const WindNames[4] = {"东", "南", "西", "北"};

// The seat-wind compass with the own seat's wind at the bottom and the others round it in
// the order of play (right, top, left).
QImage Compass(int size, int own) {
    QImage image = NewImage(size, size);
    Painter p(image);
    QRadialGradient g(size / 2.0, size / 2.0, size / 2.0);
    g.setColorAt(0, QColor(250, 240, 200));
    g.setColorAt(1, QColor(190, 140, 60));
    p.setBrush(g);
    p.setPen(QPen(QColor(110, 60, 10), 2));
    p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    p.setPen(QPen(QColor(140, 90, 30), 1));
    p.drawLine(QPointF(size * 0.3, size * 0.3), QPointF(size * 0.7, size * 0.7));
    p.drawLine(QPointF(size * 0.7, size * 0.3), QPointF(size * 0.3, size * 0.7));
    const double cell = size * 0.3;
    const QPointF places[4] = {{size / 2.0, size - cell * 0.62}, {size - cell * 0.62, size / 2.0},
                               {size / 2.0, cell * 0.62}, {cell * 0.62, size / 2.0}};
    for (int k = 0; k < 4; ++k) {
        const int wind = (own + k) % 4;
        const QRectF box(places[k].x() - cell / 2, places[k].y() - cell / 2, cell, cell);
        FitText(p, box, QString::fromUtf8(WindNames[wind]), k == 0 ? InkRed : InkBlack);
    }
    return image;
}

QImage Bird(int w, int h) {
    QImage image = NewImage(w, h, QColor(214, 236, 250));
    Painter p(image);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 160, 90));
    p.drawRect(QRectF(0, h * 0.8, w, h * 0.2));
    p.setBrush(QColor(230, 120, 40));
    p.drawEllipse(QRectF(w * 0.22, h * 0.35, w * 0.5, h * 0.36));
    p.drawEllipse(QRectF(w * 0.56, h * 0.22, w * 0.24, h * 0.24));
    p.setBrush(QColor(250, 200, 40));
    p.drawPolygon(QPolygonF({QPointF(w * 0.8, h * 0.32), QPointF(w * 0.94, h * 0.36), QPointF(w * 0.8, h * 0.4)}));
    p.setBrush(QColor(180, 70, 20));
    p.drawPolygon(QPolygonF({QPointF(w * 0.3, h * 0.45), QPointF(w * 0.05, h * 0.32), QPointF(w * 0.22, h * 0.6)}));
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(w * 0.7, h * 0.31), 2, 2);
    p.setPen(QPen(QColor(120, 80, 20), 2));
    p.drawLine(QPointF(w * 0.42, h * 0.7), QPointF(w * 0.4, h * 0.8));
    p.drawLine(QPointF(w * 0.52, h * 0.7), QPointF(w * 0.54, h * 0.8));
    return image;
}

QImage Icon(int w, int h, int index) {
    QImage image = NewImage(w, h);
    Painter p(image);
    const QColor color = QColor::fromHsv((index * 47) % 360, 180, 220);
    p.setPen(QPen(color.darker(160), 1));
    p.setBrush(color);
    switch (index % 4) {
        case 0: p.drawEllipse(QRectF(1, 1, w - 2, h - 2)); break;
        case 1: p.drawRect(QRectF(1.5, 1.5, w - 3, h - 3)); break;
        case 2: p.drawPolygon(QPolygonF({QPointF(w / 2.0, 1), QPointF(w - 1, h - 1), QPointF(1, h - 1)})); break;
        default: p.drawRoundedRect(QRectF(1, 3, w - 2, h - 6), 3, 3); break;
    }
    return image;
}

QImage Photo(int w, int h, int index) {
    QImage image = NewImage(w, h);
    Painter p(image);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor::fromHsv((200 + index * 25) % 360, 120, 240));
    sky.setColorAt(1, QColor::fromHsv((40 + index * 25) % 360, 80, 250));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromHsv((100 + index * 30) % 360, 160, 140));
    p.drawEllipse(QRectF(-w * 0.2, h * 0.6, w * 0.9, h * 0.8));
    p.drawEllipse(QRectF(w * 0.4, h * 0.55, w * 0.9, h * 0.9));
    p.setBrush(QColor(255, 240, 160));
    p.drawEllipse(QPointF(w * (0.2 + 0.1 * index), h * 0.25), h * 0.1, h * 0.1);
    return image;
}

// The bao-change animation: the word 宝 turning and growing inside a ring of sparks.
std::vector<QImage> BaoChangeFrames(int w, int h, int count) {
    std::vector<QImage> frames;
    for (int i = 0; i < count; ++i) {
        QImage image = NewImage(w, h);
        Painter p(image);
        const double t = static_cast<double>(i) / (count - 1);
        const double scale = 0.45 + 0.55 * std::sin(t * M_PI / 2);
        p.translate(w / 2.0, h / 2.0);
        for (int s = 0; s < 8; ++s) {
            const double a = (s * 45 + i * 20) * M_PI / 180;
            const double r = std::min(w, h) * (0.3 + 0.15 * t);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 210, 40, 230));
            p.drawEllipse(QPointF(r * std::cos(a), r * std::sin(a)), 5 - 2 * t, 5 - 2 * t);
        }
        p.rotate((1 - t) * 360);
        p.scale(scale, scale);
        p.setBrush(QColor(200, 20, 20));
        p.setPen(QPen(QColor(255, 220, 80), 4));
        p.drawEllipse(QPointF(0, 0), 52, 52);
        OutlinedText(p, QRectF(-40, -40, 80, 80), QString::fromUtf8("宝"), QColor(255, 230, 90), QColor(120, 0, 0), 200, 2);
        p.end();
        frames.push_back(image);
    }
    return frames;
}

// ---- Window layout pictures -----------------------------------------------------------------

// The table: green felt, darker rails top and bottom where the seat panels and the bar sit.
QImage TableBackground(int w, int h) {
    QImage image = NewImage(w, h);
    Painter p(image);
    const double sx = w / 1024.0, sy = h / 768.0;
    QRadialGradient felt(w / 2.0, h * 0.45, w * 0.65);
    felt.setColorAt(0, QColor(40, 130, 80));
    felt.setColorAt(1, QColor(16, 80, 48));
    p.fillRect(image.rect(), felt);
    // A faint inner border marking the playing field.
    p.setPen(QPen(QColor(220, 200, 120, 110), 2 * sx));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(120 * sx, 110 * sy, 784 * sx, 530 * sy), 24 * sx, 24 * sy);
    QLinearGradient wood(0, 0, 0, 1);
    wood.setCoordinateMode(QGradient::ObjectMode);
    wood.setColorAt(0, QColor(110, 62, 30));
    wood.setColorAt(1, QColor(70, 36, 16));
    p.setPen(Qt::NoPen);
    p.setBrush(wood);
    p.drawRect(QRectF(0, 0, w, 96 * sy));
    p.drawRect(QRectF(0, 650 * sy, w, h - 650 * sy));
    p.setBrush(QColor(200, 160, 80));
    p.drawRect(QRectF(0, 96 * sy, w, 2 * sy));
    p.drawRect(QRectF(0, 648 * sy, w, 2 * sy));
    return image;
}

// A dialog face: a framed panel with an optional title strip.
QImage DialogFace(int w, int h, const QString& title, QColor base = QColor(40, 70, 120)) {
    QImage image = NewImage(w, h);
    Painter p(image);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, base.lighter(130));
    g.setColorAt(1, base.darker(140));
    p.setBrush(g);
    p.setPen(QPen(QColor(220, 190, 110), 3));
    p.drawRect(QRectF(1.5, 1.5, w - 3, h - 3));
    if (!title.isEmpty()) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 70));
        p.drawRect(QRectF(3, 3, w - 6, 26));
        FitText(p, QRectF(8, 5, w - 16, 22), title, QColor(255, 236, 170), 18);
    }
    return image;
}

// The result and history windows: a title strip with minimise and close glyphs at the top
// right over the windows' click areas, and one framed column for each list of the window, from
// `top` to `bottom`, with a header band for the portraits and names and a footer band for the
// totals.
struct ColumnsLayout {
    std::vector<std::pair<double, double>> columns;  // left and right edge of each frame
    double top, header, footer, bottom;             // header and footer: the bands' heights
    QRectF minimise, close;
};

QImage ColumnsFace(int w, int h, const QString& title, const ColumnsLayout& layout) {
    QImage image = DialogFace(w, h, title, QColor(70, 50, 30));
    Painter p(image);
    for (const auto& [left, right] : layout.columns) {
        const QRectF frame(left + 0.5, layout.top + 0.5, right - left - 1, layout.bottom - layout.top - 1);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 250, 235, 30));
        p.drawRect(frame);
        p.setBrush(QColor(0, 0, 0, 60));
        p.drawRect(QRectF(frame.left(), frame.top(), frame.width(), layout.header));
        if (layout.footer > 0)
            p.drawRect(QRectF(frame.left(), frame.bottom() - layout.footer, frame.width(), layout.footer));
        p.setPen(QPen(QColor(230, 200, 130), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(frame);
    }
    for (const auto& [area, glyph] : {std::pair{layout.minimise, "－"}, std::pair{layout.close, "×"}}) {
        const QRectF box = area.adjusted(1.5, 1.5, -1.5, -1.5).intersected(QRectF(0, 0, w - 3, h));
        p.setPen(QPen(QColor(230, 200, 130), 1));
        p.setBrush(QColor(0, 0, 0, 90));
        p.drawRoundedRect(box, 3, 3);
        FitText(p, box.adjusted(3, 3, -3, -3), QString::fromUtf8(glyph), Qt::white, 16);
    }
    return image;
}

// The columns stand a few pixels around each window's lists.
ColumnsLayout ScoreLayout() {
    return {.columns = {{3, 160}, {160, 320}, {320, 481}, {481, 637}},
            .top = 29, .header = 50, .footer = 60, .bottom = 477,
            .minimise = QRectF(598, 8, 19, 23), .close = QRectF(618, 8, 23, 21)};
}

ColumnsLayout HeroLayout() {
    return {.columns = {{4, 132}, {132, 260}, {260, 391}, {391, 524}, {524, 652}},
            .top = 29, .header = 42, .footer = 50, .bottom = 448,
            .minimise = QRectF(608, 8, 17, 17), .close = QRectF(628, 8, 21, 17)};
}

// A rounded plate with its word fitted into `text_area`.
QImage Plate(int w, int h, const QString& word, QColor back, QColor ink, const QRectF& text_area, double text_size) {
    QImage image = NewImage(w, h);
    Painter p(image);
    p.setBrush(back);
    p.setPen(QPen(back.darker(160), 1));
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), h * 0.25, h * 0.25);
    FitText(p, text_area, word, ink, text_size);
    return image;
}

QImage Label(int w, int h, const QString& word, QColor back, QColor ink) {
    return Plate(w, h, word, back, ink, QRectF(3, 2, w - 6, h - 4), h * 0.7);
}

// The multiplier plates: the number label stands 52 pixels into the plate, so the word keeps
// to the left and leaves the rest free for it.
QImage MultiplierPlate(int w, int h, const QString& word, QColor back, QColor ink) {
    return Plate(w, h, word, back, ink, QRectF(3, 2, 46, h - 4), h * 0.6);
}

QImage ReadyMark(int w, int h) {
    QImage image = NewImage(w, h);
    Painter p(image);
    p.setBrush(QColor(40, 160, 70));
    p.setPen(QPen(QColor(255, 255, 255), 2));
    p.drawEllipse(QRectF(3, 2, w - 6, w - 6));
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(w * 0.28, w * 0.48), QPointF(w * 0.45, w * 0.66), QPointF(w * 0.74, w * 0.3)}));
    OutlinedText(p, QRectF(0, w - 2, w, h - w + 2), QString::fromUtf8("准备"), QColor(255, 240, 120), QColor(0, 70, 20),
                 200, 1.5);
    return image;
}

QImage SpecialTileFrame(int w, int h) {
    QImage image = NewImage(w, h);
    Painter p(image);
    p.setBrush(QColor(90, 40, 20, 220));
    p.setPen(QPen(QColor(230, 190, 90), 3));
    p.drawRoundedRect(QRectF(1.5, 1.5, w - 3, h - 3), 8, 8);
    OutlinedText(p, QRectF(6, 8, w - 12, 44), QString::fromUtf8("宝牌"), QColor(255, 220, 80), QColor(90, 20, 0), 200, 1.5);
    // The hollow the special tile sits in (20, 59; 36 x 56).
    p.setBrush(QColor(0, 0, 0, 90));
    p.setPen(QPen(QColor(230, 190, 90), 1));
    p.drawRect(QRectF(19.5, 58.5, 37, 57));
    return image;
}

QImage Clock(int w, int h) {
    QImage image = NewImage(w, h);
    Painter p(image);
    p.setBrush(QColor(20, 30, 40, 200));
    p.setPen(QPen(QColor(200, 200, 200), 1));
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), h / 2.0, h / 2.0);
    const QPointF c(h / 2.0 + 2, h / 2.0);
    p.setBrush(QColor(255, 250, 230));
    p.setPen(QPen(QColor(200, 40, 30), 2));
    p.drawEllipse(c, h * 0.38, h * 0.38);
    p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c, c + QPointF(0, -h * 0.26));
    p.drawLine(c, c + QPointF(h * 0.18, 0));
    return image;
}

QImage Glyph(int size, const QString& glyph, int state) {
    static const QColor Backs[3] = {{60, 90, 140}, {90, 140, 210}, {30, 50, 90}};
    QImage image = NewImage(size, size);
    Painter p(image);
    p.setBrush(Backs[state]);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0, 0, size, size), 3, 3);
    FitText(p, QRectF(2, 2, size - 4, size - 4), glyph, Qt::white, size);
    return image;
}

QImage Skin(int w, int h) {
    QImage image = NewImage(w, h);
    Painter p(image);
    QLinearGradient g(0, 0, 0, 20);
    g.setColorAt(0, QColor(80, 110, 160));
    g.setColorAt(1, QColor(30, 50, 90));
    p.fillRect(QRectF(0, 0, w, 20), g);
    p.fillRect(QRectF(0, 20, w, h - 20), QColor(30, 50, 90));
    p.fillRect(QRectF(0, h - 8, w, 8), QColor(20, 36, 66));
    return image;
}

QImage Dice24(int n) {
    QImage image = NewImage(24, 24);
    Painter p(image);
    p.setBrush(QColor(252, 250, 246));
    p.setPen(QPen(QColor(120, 110, 100), 1));
    p.drawRoundedRect(QRectF(0.5, 0.5, 23, 23), 5, 5);
    DrawPips(p, QRectF(2, 2, 20, 20), n);
    return image;
}

QImage PortraitFrame(int w, int h) {
    QImage image = NewImage(w, h);
    Painter p(image);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(220, 180, 90), 4));
    p.drawRoundedRect(QRectF(2, 2, w - 4, h - 4), 10, 10);
    return image;
}

// ---- The catalogue --------------------------------------------------------------------------

struct Entry {
    int id = 0;            // a resource id, or 0 for a layout picture
    std::string name;      // a layout picture's name
    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> Jpeg(const QImage& image) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", 85);
    return std::vector<uint8_t>(data.begin(), data.end());
}

class Catalogue {
public:
    void Add(int id, const QImage& image) { entries_.push_back({id, {}, EncodeGif({image})}); }
    void AddBytes(int id, std::vector<uint8_t> bytes) { entries_.push_back({id, {}, std::move(bytes)}); }
    void Layout(std::string name, const QImage& image) { entries_.push_back({0, std::move(name), EncodeGif({image})}); }
    const std::vector<Entry>& Entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

QString U(const char* s) { return QString::fromUtf8(s); }

void AddResources(Catalogue& c) {
    // Bar buttons, normal then lit: 101..120 on the full table, 381..398 on the small one
    // (the send pair 101, 102 serves both).
    const char* const BarWords[10] = {"发送", "聊天", "开始", "继续", "设置", "隐藏", "成绩", "记录", "规则", "退出"};
    for (int b = 0; b < 10; ++b)
        for (int lit = 0; lit < 2; ++lit) {
            const int i = 2 * b + lit;
            if (b == 0) {
                c.Add(101 + i, BarButton(48, 30, U(BarWords[b]), lit));
            } else {
                c.Add(101 + i, BarButton(55, 31, U(BarWords[b]), lit));
                c.Add(379 + i, BarButton(43, 24, U(BarWords[b]), lit));
            }
        }
    c.Add(123, Bird(82, 80));
    for (int own = 0; own < 4; ++own) {
        c.Add(126 + own, Compass(77, own));
        c.Add(565 + own, Compass(77, own));
    }
    // Dialog buttons: OK, OK lit, Cancel, Cancel lit; off, on, Mandarin, dialect.
    c.Add(130, DialogButton(70, 29, U("确定"), QColor(40, 140, 70), false));
    c.Add(131, DialogButton(70, 29, U("确定"), QColor(40, 140, 70), true));
    c.Add(132, DialogButton(70, 29, U("取消"), QColor(150, 60, 50), false));
    c.Add(133, DialogButton(70, 29, U("取消"), QColor(150, 60, 50), true));
    c.Add(134, DialogButton(64, 26, U("关闭"), QColor(120, 120, 130), false));
    c.Add(135, DialogButton(64, 26, U("开启"), QColor(40, 140, 70), false));
    c.Add(136, DialogButton(64, 26, U("普通话"), QColor(50, 90, 160), false));
    c.Add(137, DialogButton(64, 26, U("方言"), QColor(160, 100, 30), false));
    // Claim buttons, normal and lit; the third picture of each triple has no resource.
    const struct { int id; const char* word; int height; } Claims[] = {
        {141, "吃", 69}, {144, "叉", 71}, {147, "杠", 69}, {151, "胡", 71}, {153, "听", 71}, {156, "过", 69}};
    for (const auto& claim : Claims) {
        c.Add(claim.id, ClaimButton(50, claim.height, U(claim.word), false));
        c.Add(claim.id + 1, ClaimButton(50, claim.height, U(claim.word), true));
    }
    // Dice: six faces, then ten tumbling frames of changing size and angle.
    for (int n = 1; n <= 6; ++n) c.Add(160 + n, DieFace(50, 56, n));
    for (int f = 0; f < 10; ++f) {
        const int w = 45 + (f * 13) % 14, h = 44 + (f * 7) % 13;
        c.Add(167 + f, TumblingDie(w, h, 1 + (f * 5) % 6, 15 + f * 33));
    }
    // Claim words; 187 and 188 have no resource.
    c.Add(181, ClaimWord(49, 49, U("换宝"), QColor(170, 20, 20)));
    c.Add(182, ClaimWord(49, 49, U("听"), QColor(20, 80, 170)));
    c.Add(183, ClaimWord(49, 49, U("吃"), QColor(20, 120, 40)));
    c.Add(184, ClaimWord(49, 49, U("碰"), QColor(20, 80, 170)));
    c.Add(185, ClaimWord(49, 49, U("明杠"), QColor(150, 60, 10)));
    c.Add(186, ClaimWord(49, 49, U("暗杠"), QColor(90, 30, 120)));
    c.Add(189, ClaimWord(49, 49, U("补杠"), QColor(150, 60, 10)));
    c.Add(190, ClaimWord(49, 49, U("胡"), QColor(200, 10, 10)));
    // Portraits: ten male (191..200, 192 a little larger), ten female (401..410).
    for (int i = 0; i < 10; ++i) {
        c.Add(191 + i, i == 1 ? Portrait(87, 92, i, false) : Portrait(85, 90, i, false));
        c.Add(401 + i, Portrait(85, 90, i + 10, true));
    }
    // Tiles: faces and the two backs in five views, 201 + view * 36 + suit * 9 + rank - 1.
    for (int view = 0; view < 5; ++view) {
        for (int suit = 0; suit < 4; ++suit)
            for (int rank = 1; rank <= (suit == Honours ? 7 : 9); ++rank)
                c.Add(201 + view * 36 + suit * 9 + rank - 1, TileFace(view, suit, rank));
        c.Add(201 + view * 36 + 7, TileBack(view, true));
        c.Add(201 + view * 36 + 8, TileBack(view, false));
        // Flowers 1..8 at 501 + view * 9; the ninth slot of each view stays empty.
        for (int n = 1; n <= 8; ++n) c.Add(501 + view * 9 + n - 1, TileFace(view, Flowers, n));
    }
    // Speech bubbles: penalty, flower replacement, flower kong; one each for the left, opposite
    // and right seat.
    for (int v = 0; v < 3; ++v) {
        c.Add(418 + v, Bubble(131, 102, U("罚"), QColor(200, 20, 20), OtherSeatTails[v]));
        c.Add(562 + v, Bubble(131, 102, U("补花"), QColor(200, 90, 10), OtherSeatTails[v]));
        c.Add(569 + v, Bubble(131, 102, U("花杠"), QColor(120, 40, 160), OtherSeatTails[v]));
    }
    c.AddBytes(585, EncodeGif(BaoChangeFrames(150, 143, 13), 8, 1));
    for (int i = 0; i < 13; ++i) c.Add(850 + i, i < 7 ? Icon(16, 14, i) : Icon(17, 16, i));
    // Photos are JPEG pictures kept under the same resource type.
    for (int i = 0; i < 6; ++i) c.AddBytes(870 + i, Jpeg(Photo(120, 90, i)));
}

void AddLayoutPictures(Catalogue& c) {
    c.Layout("MainForm.Pic1", TableBackground(1024, 768));
    c.Layout("MainForm.Pic2", TableBackground(800, 600));
    c.Layout("MainForm.Skin", Skin(46, 220));
    c.Layout("MainForm.ImgIcon", Glyph(16, U("麻"), 0));
    for (int state = 1; state <= 3; ++state) {
        c.Layout("MainForm.ImgClose(" + std::to_string(state) + ")", Glyph(16, U("×"), state - 1));
        c.Layout("MainForm.ImgMin(" + std::to_string(state) + ")", Glyph(16, U("－"), state - 1));
    }
    c.Layout("MainForm.Brellwick", SpecialTileFrame(74, 130));
    c.Layout("MainForm.OK(0)", ReadyMark(45, 61));
    c.Layout("MainForm.Bank", Label(55, 31, U("道具"), QColor(150, 90, 30), QColor(255, 240, 180)));
    c.Layout("MainForm.imgKoupai(0)", Label(87, 31, U("扣牌"), QColor(90, 60, 40), Qt::white));
    c.Layout("MainForm.imgKoupai(1)", Label(87, 31, U("扣牌"), QColor(90, 60, 40), Qt::white));
    c.Layout("MainForm.Time_Img", Clock(81, 38));
    c.Layout("MainForm.Bird", Bird(82, 80));
    c.Layout("MainForm.imgBeishu", MultiplierPlate(80, 29, U("骰子 ×"), QColor(120, 30, 30), QColor(255, 230, 150)));
    c.Layout("MainForm.Imgwealth", MultiplierPlate(80, 29, U("财富 ×"), QColor(120, 90, 10), QColor(255, 240, 170)));
    c.Layout("MainForm.imgsezi(0)", Dice24(1));
    c.Layout("MainForm.imgsezi(1)", Dice24(1));
    c.Layout("MainForm.imgLocation", Label(394, 39, U(""), QColor(60, 36, 18), Qt::white));
    // The place bar's two quick-phrase buttons: the phrases, then the spoken ones.
    c.Layout("MainForm.imgword1", Label(57, 13, U("常用短语"), QColor(120, 80, 30), QColor(255, 230, 160)));
    c.Layout("MainForm.imgword2", Label(57, 13, U("语音短语"), QColor(120, 80, 30), QColor(255, 230, 160)));
    c.Layout("MainForm.Host", Label(30, 30, U("庄"), QColor(200, 40, 30), QColor(255, 240, 150)));
    // The ting marks beside each seat; the own one sits just above the own hand. Small as they
    // are, they stand out from the green table in orange, the word filling the plate.
    for (int i = 0; i < 4; ++i)
        c.Layout("MainForm.imgTing(" + std::to_string(i) + ")",
                 Plate(16, 16, U("听"), QColor(230, 110, 20), Qt::white, QRectF(1, 1, 14, 14), 14));
    for (int i = 0; i < 3; ++i) c.Layout("MainForm.Speak(" + std::to_string(i) + ")", Bubble(114, 114, U(""), QColor(60, 60, 60), OtherSeatTails[i]));
    c.Layout("MainForm.ImgShuffle", Label(185, 35, U(""), QColor(250, 236, 190), Qt::black));
    c.Layout("MainForm.Img_bg", PortraitFrame(150, 150));
    for (int i = 1; i <= 3; ++i) c.Layout("MainForm.ImgKuang(" + std::to_string(i) + ")", PortraitFrame(126, 105));

    c.Layout("VosSet.Form", DialogFace(220, 330, U("音效设置")));
    const char* const Options[4] = {"背景音乐", "系统声音", "功能声音", "方言选择"};
    for (int i = 0; i < 4; ++i)
        c.Layout("VosSet.Image1(" + std::to_string(i) + ")", Label(91, 35, U(Options[i]), QColor(30, 50, 90), QColor(255, 236, 170)));
    c.Layout("frmReconnect.Form", DialogFace(277, 200, U("网络断开")));
    c.Layout("frmExit.Form", DialogFace(320, 180, U("退出")));
    c.Layout("frmOtherExit.Form", DialogFace(320, 180, U("提示")));
    c.Layout("frmOtherExit.imgOK", DialogButton(70, 29, U("确定"), QColor(40, 140, 70), false));
    c.Layout("frmOtherExit.imgCancel", DialogButton(70, 29, U("取消"), QColor(150, 60, 50), false));
    c.Layout("Information.Form", DialogFace(220, 330, U("玩家信息")));
    c.Layout("Score.Form", ColumnsFace(640, 480, U("战绩板"), ScoreLayout()));
    c.Layout("Hero.Form", ColumnsFace(655, 454, U("英雄榜"), HeroLayout()));
    c.Layout("Talk.Form", DialogFace(320, 180, U("聊天"), QColor(224, 224, 224).darker(150)));
    c.Layout("huifu.Form", DialogFace(320, 180, U("快捷短语")));
    // The chat bubbles of seats 0..3 (own, left, opposite, right); each window's phrase sits
    // clear of the pointer.
    const QSize Boxes[4] = {{174, 92}, {198, 92}, {208, 104}, {208, 104}};
    const Tail BoxTails[4] = {Tail::Down, Tail::Left, Tail::Up, Tail::Right};
    for (int s = 0; s < 4; ++s)
        c.Layout("frmSpeakBox.imgSpeakBox(" + std::to_string(s) + ")",
                 Bubble(Boxes[s].width(), Boxes[s].height(), U(""), QColor(90, 90, 90), BoxTails[s]));
}

// ---- Output ---------------------------------------------------------------------------------

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char ch : text) {
        if (ch == '"' || ch == '\\') out += '\\';
        out += ch;
    }
    return out + "\"";
}

bool WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

int Run(const std::filesystem::path& folder) {
    Catalogue catalogue;
    AddResources(catalogue);
    AddLayoutPictures(catalogue);

    std::filesystem::create_directories(folder / "gif");
    std::string pack;
    std::map<int, std::pair<size_t, size_t>> resources;
    std::map<std::string, std::pair<size_t, size_t>> layouts;
    for (const Entry& e : catalogue.Entries()) {
        const std::string bytes(e.bytes.begin(), e.bytes.end());
        const auto place = std::make_pair(pack.size(), bytes.size());
        pack += bytes;
        const bool jpeg = e.bytes.size() > 2 && e.bytes[0] == 0xFF && e.bytes[1] == 0xD8;
        const std::string file = (e.id ? std::to_string(e.id) : e.name) + (jpeg ? ".jpg" : ".gif");
        if (!WriteFile(folder / "gif" / file, bytes)) return 1;
        const bool fresh = e.id ? resources.emplace(e.id, place).second : layouts.emplace(e.name, place).second;
        if (!fresh) {
            std::fprintf(stderr, "hovk_make_pictures: %s drawn twice\n", file.c_str());
            return 1;
        }
    }
    const std::filesystem::path pack_path = std::filesystem::absolute(folder / "pictures.pack");
    if (!WriteFile(pack_path, pack)) return 1;

    std::string index;
    index += "// Generated by assets/pictures/MakePictures.cpp: the picture pack and its index.\n";
    index += "#include \"media/PicturePack.h\"\n\n";
    index += "// The pack's bytes, taken in whole by the assembler.\n";
    index += "__asm__(\".section .rodata\\n.balign 16\\n.globl hovk_picture_pack\\n"
             ".type hovk_picture_pack, @object\\nhovk_picture_pack:\\n.incbin \\\"";
    for (char ch : pack_path.string()) {
        if (ch == '"' || ch == '\\') index += "\\\\";
        index += ch;
    }
    index += "\\\"\\n.size hovk_picture_pack, . - hovk_picture_pack\\n.previous\\n\");\n";
    index += "extern \"C\" const unsigned char hovk_picture_pack[];\n\n";
    index += "namespace hovk {\n\nnamespace {\n\n";
    index += "// Sorted by id.\nconst PackedPicture Resources[] = {\n";
    for (auto& [id, place] : resources)
        index += "    {" + std::to_string(id) + ", {}, " + std::to_string(place.first) + ", " + std::to_string(place.second) + "},\n";
    index += "};\n\n// Sorted by name.\nconst PackedPicture Layouts[] = {\n";
    for (auto& [name, place] : layouts)
        index += "    {0, " + Quoted(name) + ", " + std::to_string(place.first) + ", " + std::to_string(place.second) + "},\n";
    index += "};\n\n}  // namespace\n\n";
    index += "std::span<const PackedPicture> PackedResourcePictures() { return Resources; }\n";
    index += "std::span<const PackedPicture> PackedLayoutPictures() { return Layouts; }\n";
    index += "const uint8_t* PackedPictureBytes() { return hovk_picture_pack; }\n\n}  // namespace hovk\n";
    if (!WriteFile(folder / "PicturePack.cpp", index)) return 1;
    return 0;
}

}  // namespace

}  // namespace hovk::art

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: hovk_make_pictures <output folder>\n");
        return 2;
    }
    // Drawing text needs a GUI application; no display is needed or wanted.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return hovk::art::Run(argv[1]);
}
