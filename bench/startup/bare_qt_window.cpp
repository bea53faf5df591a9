// The floor of start-up cost: a QApplication with one painted QWidget of the
// runner's size. With KORVI_TRACE_FIRST_FRAME set it prints the monotonic time
// of its first frame on screen, in the engine's format.
#include <QApplication>
#include <QPainter>
#include <QWidget>
#include <chrono>
#include <cstdio>

namespace {

class Window : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), Qt::white);
    if (traced_ || qEnvironmentVariableIsEmpty("KORVI_TRACE_FIRST_FRAME")) return;
    traced_ = true;
    // Queued: runs once the frame has been painted and flushed.
    QMetaObject::invokeMethod(
        this,
        [] {
          const auto now = std::chrono::steady_clock::now().time_since_epoch();
          std::fprintf(stderr, "korvi_engine: first shown frame at %lld ns\n",
                       static_cast<long long>(std::chrono::nanoseconds(now).count()));
        },
        Qt::QueuedConnection);
  }

 private:
  bool traced_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Window window;
  window.setWindowTitle(QStringLiteral("korvi_bare_qt_window"));
  window.setGeometry(10, 10, 1280, 720);
  window.show();
  return app.exec();
}
