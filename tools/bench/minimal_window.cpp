// The yardstick of `scripts/bench skin`: the least a Qt Widgets program does before its window
// is on screen. Announces it with the launcher's words once its first paint is flushed (the
// event loop has come round again), then stays open until stopped. With an argument it shows
// that text in the window as well: the least a window with a line of Chinese pays for its font.

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

class Window : public QWidget {
  protected:
    void paintEvent(QPaintEvent*) override {
        if (painted_)
            return;
        painted_ = true;
        QTimer::singleShot(0, [] {
            std::puts("event: window on screen");
            std::fflush(stdout);
        });
    }

  private:
    bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Window window;
    window.resize(900, 560);
    if (argc > 1)
        (new QLabel(QString::fromLocal8Bit(argv[1]), &window))->move(20, 20);
    window.show();
    return app.exec();
}
