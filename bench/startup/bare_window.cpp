// The floor for starting a window with this toolkit: a bare Qt Widgets program that shows one
// 800 x 600 picture, centred on the screen, and does nothing else. The start-up benchmark
// (bench/startup.sh) runs it beside the real program.
//
//   bare-window [--caret] [picture]
//
// The picture is read with the toolkit's own image reader (the title picture, so that both
// programs decode the same file); without one, a gradient is painted. --caret also blinks a
// text caret (2 x 28 pixels, changing every 400 ms as the program's does): the floor for a
// still screen with a caret.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPaintEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstring>

namespace {

class PictureWindow : public QWidget {
  public:
    explicit PictureWindow(QImage picture) : picture_(std::move(picture)) {
        setFixedSize(800, 600);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setWindowTitle("Bare window");
    }

    void blinkCaret() {
        caretTimer_.setTimerType(Qt::PreciseTimer);
        caretTimer_.setSingleShot(true);
        QObject::connect(&caretTimer_, &QTimer::timeout, [this] {
            caretOn_ = !caretOn_;
            update(kCaret);
            caretTimer_.start(400);
        });
        caretTimer_.start(400);
    }

  protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter painter(this);
        painter.drawImage(e->rect(), picture_, e->rect());
        if (caretOn_)
            painter.fillRect(kCaret, Qt::black);
    }

  private:
    static constexpr QRect kCaret{300, 200, 2, 28};
    QImage picture_;
    QTimer caretTimer_;
    bool caretOn_ = false;
};

QImage gradient() {
    QImage image(800, 600, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgb(x * 255 / 800, y * 255 / 600, 128);
    }
    return image;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool caret = argc > 1 && std::strcmp(argv[1], "--caret") == 0;
    if (caret) {
        --argc;
        ++argv;
    }
    QImage picture = argc > 1 ? QImage(QString::fromLocal8Bit(argv[1])) : QImage();
    if (picture.isNull())
        picture = gradient();
    PictureWindow window(picture.convertToFormat(QImage::Format_RGB32));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    window.move(screen.center() - QPoint(400, 300));
    window.show();
    if (caret)
        window.blinkCaret();
    return app.exec();
}
