// Conversions between the model's values and Qt's, shared by the platform's Qt-facing files.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <string>

#include "platform/Controls.h"
#include "platform/Picture.h"
#include "platform/TextMetrics.h"

namespace hovk {

// The CJK font every Chinese text is drawn with; the game's own font names are mapped to it.
inline constexpr const char* CjkFontFamily = "WenQuanYi Micro Hei";

inline QFont ToQFont(const FontSpec& f) {
    QFont font(QString::fromLatin1(CjkFontFamily));
    font.setPixelSize(std::max(1, static_cast<int>(PointsToPixels(f.size) + 0.5f)));
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    return font;
}

inline QColor ToQColor(Color c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

inline QString ToQString(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline std::string FromQString(const QString& s) { return s.toUtf8().toStdString(); }

// A copy of the image's pixels as a picture; null for a null image. (Picture.cpp)
Picture PictureFromImage(const QImage& image);

}  // namespace hovk
