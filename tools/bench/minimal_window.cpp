// The yardstick of `scripts/bench skin`: the least a Qt Widgets program does before its first
// paint. Prints "painted" at its first paint event and ends.

#include <QApplication>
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
        std::puts("painted");
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QApplication::quit);
    }

  private:
    bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Window window;
    window.resize(900, 560);
    window.show();
    return app.exec();
}
