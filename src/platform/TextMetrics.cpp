// Text measurement through Qt's font metrics when a GUI application exists.
#include "platform/TextMetrics.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QString>
#include <cmath>

#include "platform/QtSupport.h"

namespace hovk {

namespace {

// Adds up assumed widths and breaks between any two characters, not at words. At 12 points an em
// is 16 pixels, so "ab" measures 16 by 20.
TextSize Estimate(const FontSpec& font, const std::string& text, float wrap_width_px) {
    float em = PointsToPixels(font.size);
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    float line = 0, widest = 0;
    int lines = 1;
    for (QChar ch : s) {
        if (ch == u'\n') {
            widest = std::max(widest, line);
            line = 0;
            ++lines;
            continue;
        }
        float w = ch.unicode() < 0x80 ? em * 0.5f : em;
        // `line > 0` lets a character wider than the wrap width stand alone instead of leaving an
        // empty line before it.
        if (wrap_width_px > 0 && line + w > wrap_width_px && line > 0) {
            widest = std::max(widest, line);
            line = 0;
            ++lines;
        }
        line += w;
    }
    widest = std::max(widest, line);
    return TextSize{std::ceil(widest), std::ceil(lines * em * 1.25f)};
}

}  // namespace

TextSize MeasureText(const FontSpec& font, const std::string& text, float wrap_width_px) {
    // The cast gives null without an application and also for a plain QCoreApplication, such as
    // WebDownload makes; font metrics need the GUI one.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return Estimate(font, text, wrap_width_px);
    QFontMetricsF metrics(ToQFont(font));
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    int flags = wrap_width_px > 0 ? Qt::TextWordWrap : 0;
    // Without wrapping, the huge width leaves only the text's own line breaks to split it.
    QRectF bound(0, 0, wrap_width_px > 0 ? wrap_width_px : 1e6, 1e6);
    QRectF r = metrics.boundingRect(bound, flags, s);
    return TextSize{static_cast<float>(std::ceil(r.width())), static_cast<float>(std::ceil(r.height()))};
}

}  // namespace hovk
