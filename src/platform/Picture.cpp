// Picture decoding through Qt's image readers.
#include "platform/Picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include "platform/QtSupport.h"

namespace hovk {

// Turns encoded bytes or a Qt image into one shared block of 32-bit pixels. Decoding ends in
// PictureFromImage, whose null check also catches bytes the reader could not decode.
Picture DecodePicture(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return nullptr;
    // Wraps the caller's bytes without copying, so they must stay valid until the read below is
    // done.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    return PictureFromImage(image);
}

Picture PictureFromImage(const QImage& source) {
    if (source.isNull()) return nullptr;
    // Gives non-premultiplied 0xAARRGGBB, as PictureData stores it, whatever the source's depth or
    // palette.
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    auto pic = std::make_shared<PictureData>();
    pic->width = image.width();
    pic->height = image.height();
    pic->pixels.resize(static_cast<size_t>(pic->width) * pic->height);
    for (int y = 0; y < pic->height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        // Rows are packed without padding: at width 5, row 2 fills pixels 10 to 14.
        std::copy(row, row + pic->width, pic->pixels.begin() + static_cast<ptrdiff_t>(y) * pic->width);
    }
    return pic;
}

Picture MakeSolidPicture(int width, int height, uint32_t argb) {
    auto pic = std::make_shared<PictureData>();
    pic->width = width;
    pic->height = height;
    // Widened before multiplying: 50000 by 50000 would overflow int.
    pic->pixels.assign(static_cast<size_t>(width) * height, argb);
    return pic;
}

}  // namespace hovk
