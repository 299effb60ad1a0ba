// The floor the table client is measured against: the same kind of window as the table (1024 x
// 768, the table picture, 112 tile pictures, labels and list boxes) shown as plainly as Qt
// allows, with pictures prepared once as pixmaps. The client's own stand-in pictures are used,
// so both programs draw the same pixels.
//
//   hovk_floor first-flush   quits right after the first flush of the whole window
//   hovk_floor repaint N     then repaints the whole window N times in RepaintWhole and quits
//   hovk_floor idle [MUSIC]  stays up with a 50 ms timer, as the client's heartbeat, until killed;
//                            with MUSIC (a WAV file) looping through SDL2_mixer, opened as the
//                            client opens its sound device, as the client's music at the table
#include <SDL.h>
#include <SDL_mixer.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media/PicturePack.h"

namespace {

QPixmap PackedPixmap(const hovk::PackedPicture& packed) {
    QImage image = QImage::fromData(hovk::PackedPictureBytes() + packed.offset, static_cast<int>(packed.size));
    return QPixmap::fromImage(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

QPixmap LayoutPixmap(std::string_view name) {
    for (const hovk::PackedPicture& p : hovk::PackedLayoutPictures())
        if (p.name == name) return PackedPixmap(p);
    return {};
}

QPixmap ResourcePixmap(int16_t id) {
    for (const hovk::PackedPicture& p : hovk::PackedResourcePictures())
        if (p.id == id) return PackedPixmap(p);
    return {};
}

// Every widget of the window painted again and flushed, `times` times. Qt leaves opaque
// children out of their parent's repaint, so each is marked first. Kept out of line: the bench
// counts instructions inside it.
[[gnu::noinline]] void RepaintWhole(QWidget& window, int times) {
    const QList<QWidget*> children = window.findChildren<QWidget*>();
    for (int i = 0; i < times; ++i) {
        for (QWidget* child : children) child->update();
        window.repaint();
    }
}

class Table final : public QWidget {
public:
    Table() {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(1024, 768);
        background_ = LayoutPixmap("MainForm.Pic1");
        // The walls' tile backs and faces, one picture per tile place as the table shows them.
        for (int i = 0; i < 112; ++i) tiles_.push_back(ResourcePixmap(static_cast<int16_t>(201 + (i % 36))));
        for (int i = 0; i < 8; ++i) {
            auto* label = new QLabel(QString::fromUtf8("玩家 %1 12345").arg(i), this);
            label->setGeometry(20 + 120 * i, 20, 110, 20);
        }
        for (int i = 0; i < 2; ++i) {
            auto* list = new QListWidget(this);
            list->setGeometry(760, 560 + 90 * i, 250, 80);
            for (int k = 0; k < 6; ++k) list->addItem(QString::fromUtf8("系统消息 %1").arg(k));
        }
    }

    bool whole_flush_seen = false;
    int repaints = 0;

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter painter(this);
        painter.drawPixmap(0, 0, background_);
        for (size_t i = 0; i < tiles_.size(); ++i) {
            const int wall = static_cast<int>(i) / 28, place = static_cast<int>(i) % 28;
            painter.drawPixmap(150 + place * 26, 120 + wall * 130 + (place % 2) * 8, tiles_[i]);
        }
        if (e->region().boundingRect() == rect() && !whole_flush_seen) {
            whole_flush_seen = true;
            // The flush follows this paint at once; the queued call runs on the next pass.
            QMetaObject::invokeMethod(this, [this] { AfterFirstFlush(); }, Qt::QueuedConnection);
        }
    }

private:
    void AfterFirstFlush();
    QPixmap background_;
    std::vector<QPixmap> tiles_;
};

void Table::AfterFirstFlush() {
    RepaintWhole(*this, repaints);
    std::fflush(nullptr);
    std::_Exit(0);  // as the client's bench exit: no tear-down in the count
}

// The sound device as the client opens it: 22050 Hz mono in blocks of 512 samples, five
// channels, the music looping on the first. False when the device or the file will not open.
bool LoopMusic(const char* path) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(22050, MIX_DEFAULT_FORMAT, 1, 512) != 0) return false;
    Mix_AllocateChannels(5);
    Mix_Chunk* music = Mix_LoadWAV(path);  // kept until the program is killed
    return music && Mix_PlayChannel(0, music, -1) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "first-flush";
    const int repaints = argc > 2 ? std::atoi(argv[2]) : 0;
    QApplication app(argc, argv);
    Table table;
    table.repaints = mode == "repaint" ? repaints : 0;
    QTimer heartbeat;
    if (mode == "idle") {
        if (argc > 2 && !LoopMusic(argv[2])) {
            std::fprintf(stderr, "hovk_floor: no music: %s\n", SDL_GetError());
            return 1;
        }
        table.whole_flush_seen = true;  // stays up
        QObject::connect(&heartbeat, &QTimer::timeout, [] {});
        heartbeat.start(50);
    }
    table.show();
    return app.exec();
}
