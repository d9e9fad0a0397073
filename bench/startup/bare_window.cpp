// The floor for starting a window with this toolkit: a bare Qt Widgets program that shows one
// 800 x 600 picture, centred on the screen, and does nothing else. The start-up benchmark
// (bench/startup.sh) runs it beside the real program.
//
//   bare-window [picture]
//
// The picture is read with the toolkit's own image reader (the title picture, so that both
// programs decode the same file); without one, a gradient is painted.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QWidget>

namespace {

class PictureWindow : public QWidget {
  public:
    explicit PictureWindow(QImage picture) : picture_(std::move(picture)) {
        setFixedSize(800, 600);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setWindowTitle("Bare window");
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, picture_);
    }

  private:
    QImage picture_;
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
    QImage picture = argc > 1 ? QImage(QString::fromLocal8Bit(argv[1])) : QImage();
    if (picture.isNull())
        picture = gradient();
    PictureWindow window(picture.convertToFormat(QImage::Format_RGB32));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    window.move(screen.center() - QPoint(400, 300));
    window.show();
    return app.exec();
}
