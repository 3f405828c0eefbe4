// The yardsticks of `scripts/bench skin`: the least a Qt Widgets program does before its window
// is on screen. Each announces it with the launcher's words once its first paint is flushed (the
// event loop has come round again), then stays open until stopped.
//   minimal_window [TEXT]
//       A bare window; with TEXT it shows that line as well: the least a window with a line of
//       Chinese pays for its font.
//   minimal_window --stacked PICTURE FAMILY TEXT
//       The least any window built like the launcher's pays: a see-through window under a second
//       one, both of the picture's size, the picture decoded once and drawn by both, and TEXT in
//       the font family's regular and bold face.

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

namespace {

void AnnounceOnScreen() {
    QTimer::singleShot(0, [] {
        std::puts("event: window on screen");
        std::fflush(stdout);
    });
}

// Calls `painted` after its first paint; draws `picture` under its children when given one.
class Window : public QWidget {
  public:
    Window(QWidget* parent, Qt::WindowFlags flags, std::function<void()> painted,
           const QPixmap* picture = nullptr)
        : QWidget(parent, flags), painted_(std::move(painted)), picture_(picture) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        if (picture_) {
            QPainter painter(this);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(rect(), Qt::transparent);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.drawPixmap(0, 0, *picture_);
        }
        if (painted_)
            std::exchange(painted_, nullptr)();
    }

  private:
    std::function<void()> painted_;
    const QPixmap* picture_;
};

int Bare(QApplication& app, const char* text) {
    Window window(nullptr, Qt::Window, AnnounceOnScreen);
    window.resize(900, 560);
    if (text)
        (new QLabel(QString::fromLocal8Bit(text), &window))->move(20, 20);
    window.show();
    return app.exec();
}

int Stacked(QApplication& app, const char* picture_file, const char* family, const char* text) {
    QImage image(QString::fromLocal8Bit(picture_file));
    if (image.isNull()) {
        std::fprintf(stderr, "minimal_window: cannot read %s\n", picture_file);
        return 2;
    }
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    const QPixmap picture = QPixmap::fromImage(std::move(image), Qt::NoFormatConversion);
    auto painted = std::make_shared<int>(0);
    const auto one_painted = [painted] {
        if (++*painted == 2)
            AnnounceOnScreen();
    };
    const Qt::WindowFlags frameless = Qt::FramelessWindowHint;
    Window under(nullptr, Qt::Window | frameless, one_painted, &picture);
    Window over(&under, Qt::Tool | frameless, one_painted, &picture);
    for (Window* window : {&under, &over}) {
        window->setAttribute(Qt::WA_TranslucentBackground);
        window->resize(picture.size());
    }
    over.setFont(QFont(QString::fromLocal8Bit(family)));
    const QString line = QString::fromLocal8Bit(text);
    (new QLabel(line, &over))->move(20, 20);
    auto* bold = new QLabel(line, &over);
    QFont font = bold->font();
    font.setBold(true);
    bold->setFont(font);
    bold->move(20, 50);
    under.show();
    over.show();
    return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--stacked") == 0)
        return Stacked(app, argv[2], argv[3], argv[4]);
    return Bare(app, argc > 1 ? argv[1] : nullptr);
}
