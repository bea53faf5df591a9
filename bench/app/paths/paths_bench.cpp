// The whole paths a user waits for, on the generated documents of
// bench/documents.h, each against its baseline in the same run where it has
// one (samples taken in turn, medians reported):
//  - a keystroke in a block editor → measuring → layout → the window painted
//    (until the canvas's paint has run), in (a) against a one-block document;
//  - pan and zoom steps on (a), each with the repaint of a 1000 × 600 view;
//  - opening (a) and (c) from a file until the canvas is drawn, and a document
//    like (a) over one of its size;
//  - PDF export of (a) until the file is written, and PNG export of (a) until
//    the save dialog opens, with the longest time the event loop stood still
//    and the memory used.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "documents.h"
#include "providers/canvas_provider.h"
#include "providers/ui_state_provider.h"
#include "services/export_service.h"
#include "services/json_service.h"
#include "state/provider.h"
#include "toolkit/layout_item.h"
#include "toolkit/text.h"
#include "toolkit/transformation.h"
#include "widgets/canvas/korvi_canvas.h"
#include "widgets/diagram/diagram_widget.h"
#include "widgets/elements/element_editing.h"
#include "widgets/elements/element_list_widget.h"
#include "widgets/elements/element_renderer.h"

namespace korvi {
namespace {

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double statusMiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024;
  return 0;
}
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Runs the event loop until `done()`.
void waitUntil(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The longest time the event loop did not get to run while it lives.
class StallMeter {
 public:
  StallMeter() {
    QObject::connect(&ticker_, &QTimer::timeout, [this] {
      longest_ = std::max(longest_, since_.restart());
    });
    since_.start();
    ticker_.start(2);
  }
  double longestMs() const { return static_cast<double>(longest_); }

 private:
  QElapsedTimer since_;
  QTimer ticker_;
  qint64 longest_ = 0;
};

class Dialogs : public FileDialogs {
 public:
  QString path;
  int saves = 0;
  std::function<void()> onSave;
  void saveFile(const QString&, const QString&, const QString&,
                std::function<void(std::optional<QString>)> done) override {
    ++saves;
    if (onSave) onSave();
    done(path);
  }
  void openFile(const QString&, std::function<void(std::optional<QString>)> done) override {
    done(path);
  }
};

Platform benchPlatform() {
  Platform p;
  p.measureWord = blockWordMeasurer();
  p.viewMetrics = [] { return std::optional<ViewInfo>(ViewInfo{1600, 1}); };
  p.postToUi = [](std::function<void()> work) { work(); };
  return p;
}

// The real canvas in a shown 1000 × 600 window under a focus-taking parent,
// as the main screen holds it.
struct Window {
  explicit Window(CanvasStatePtr document) {
    window.resize(1000, 600);
    auto* screen = new QWidget(&window);
    screen->setFocusPolicy(Qt::StrongFocus);
    screen->setGeometry(window.rect());
    canvas = new KorviCanvasState(scope, KorviCanvas{&transformation}, screen);
    canvas->setGeometry(screen->rect());
    window.show();
    window.activateWindow();
    (void)QTest::qWaitForWindowActive(&window);
    if (document) scope.read(canvasProvider).loadState(std::move(document));
    settle();
  }
  CanvasNotifier& document() { return scope.read(canvasProvider); }
  DiagramPtr diagram(std::size_t i) { return document().state()->diagrams()->at(i); }
  // Lays out what changed and paints the view into its backing store, as a frame does.
  void frame() {
    canvas->flush();
    canvas->viewport()->repaint();
  }
  void settle() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::processEvents();
      frame();
      QCoreApplication::processEvents();
    }
  }

  ProviderScope scope{benchPlatform()};
  Transformation transformation;
  QWidget window;
  KorviCanvasState* canvas = nullptr;
};

// Counts the paints of a widget.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints() const { return paints_; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints_;
    return false;
  }

 private:
  int paints_ = 0;
};

// A window with the first block of its first diagram open for editing.
struct Editing : Window {
  explicit Editing(CanvasStatePtr document) : Window(std::move(document)) {
    ElementRendererState& block = *canvas->frame(diagram(0)->id())->elementList()->blockView(0);
    const QPoint at = canvas->mapFromScene(block.mapToScene(QPointF(20, 10)));
    QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, at);
    settle();
    editing = block.editing().isEditing();
  }
  // One key typed, then the event loop until the window has painted what the
  // key changed (and handled what that paint left posted); the time of it in
  // ms, or a negative value when nothing was painted.
  [[gnu::noinline]] double keystroke(Qt::Key key) {
    const int before = painted.paints();
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(canvas->viewport(), key);
    while (painted.paints() == before) {
      if (timer.elapsed() > 5000) return -1;
      QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
  }
  bool editing = false;
  PaintCounter painted{canvas->viewport()};
};

// Typing a letter and deleting it again, in turn in (a) and in the one-block
// document. Neither changes the diagram's width.
void BM_KeystrokeLargeAgainstOneBlock(benchmark::State& state) {
  Editing large(bench::documentA());
  Editing small(bench::oneBlockDocument());
  if (!large.editing || !small.editing) {
    state.SkipWithError("no editor opened");
    return;
  }
  std::vector<double> inLarge, inSmall;
  int i = 0;
  for (auto _ : state) {
    const Qt::Key key = i++ % 2 ? Qt::Key_Backspace : Qt::Key_X;
    inLarge.push_back(large.keystroke(key));
    inSmall.push_back(small.keystroke(key));
    if (inLarge.back() < 0 || inSmall.back() < 0) {
      state.SkipWithError("a keystroke painted nothing");
      return;
    }
  }
  state.counters["large_ms"] = median(inLarge);
  state.counters["one_block_ms"] = median(inSmall);
  state.counters["ratio"] = median(inLarge) / median(inSmall);
}
BENCHMARK(BM_KeystrokeLargeAgainstOneBlock)->Unit(benchmark::kMillisecond)->Iterations(40);

// The CPU time of one keystroke in (a) alone (the "CPU" column).
void BM_KeystrokeLarge(benchmark::State& state) {
  Editing large(bench::documentA());
  if (!large.editing) {
    state.SkipWithError("no editor opened");
    return;
  }
  int i = 0;
  for (auto _ : state) {
    if (large.keystroke(i++ % 2 ? Qt::Key_Backspace : Qt::Key_X) < 0) {
      state.SkipWithError("a keystroke painted nothing");
      return;
    }
  }
}
BENCHMARK(BM_KeystrokeLarge)->Unit(benchmark::kMillisecond)->Iterations(40);

// Pan (arg 0) and zoom (arg 1) steps over the middle of (a).
void BM_PanZoomLarge(benchmark::State& state) {
  Window window(bench::documentA());
  window.transformation.setMatrix(QTransform(1, 0, 0, 1, -100, -3000));
  window.settle();
  double sign = 1;
  for (auto _ : state) {
    if (state.range(0) == 0)
      window.canvas->panBy(QPointF(7 * sign, 23 * sign));
    else
      window.canvas->zoomAbout(QPointF(500, 300), sign > 0 ? 1.1 : 1 / 1.1);
    sign = -sign;
    window.frame();
  }
}
BENCHMARK(BM_PanZoomLarge)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Paste mode on and off again over the selected diagram of (a): the UI state
// → every list of the diagram built with or without its zones → layout → paint.
void BM_PasteModeLarge(benchmark::State& state) {
  Window window(bench::documentA());
  UIStateNotifier& ui = window.scope.read(uiStateProvider);
  ui.selectDiagram(window.diagram(0)->id());
  window.settle();
  bool on = false;
  for (auto _ : state) {
    on = !on;
    if (on) ui.enterPasteMode(); else ui.exitPasteMode();
    window.frame();
  }
}
BENCHMARK(BM_PasteModeLarge)->Unit(benchmark::kMillisecond)->Iterations(40);

// Click on "open" → the file read and converted → the canvas drawn, over a window
// that shows `shown` (none: the start-up document).
void measureOpen(benchmark::State& state, const CanvasStatePtr& document,
                 const CanvasStatePtr& shown = nullptr) {
  QTemporaryDir dir;
  auto dialogs = std::make_shared<Dialogs>();
  dialogs->path = dir.filePath("doc.json");
  writeWholeFile(dialogs->path, JsonService::encode(*document));
  auto previous = setFileDialogs(dialogs);
  for (auto _ : state) {
    state.PauseTiming();
    auto window = std::make_unique<Window>(shown);
    state.ResumeTiming();
    CanvasStatePtr opened;
    JsonService::importFromFile([&](CanvasStatePtr s) { opened = std::move(s); });
    waitUntil([&] { return opened != nullptr; });
    window->document().loadState(opened);
    window->frame();
    state.PauseTiming();
    window.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  setFileDialogs(previous);
}
void BM_OpenLarge(benchmark::State& state) { measureOpen(state, bench::documentA()); }
BENCHMARK(BM_OpenLarge)->Unit(benchmark::kMillisecond)->Iterations(5);
void BM_Open999Diagrams(benchmark::State& state) { measureOpen(state, bench::documentC()); }
BENCHMARK(BM_Open999Diagrams)->Unit(benchmark::kMillisecond)->Iterations(5);

// Opening a document of `range(0)` nested blocks over one of the same size, until the
// canvas is drawn: the old document's views go first, so the time must grow with
// the size, not with its square.
void BM_OpenLargeOverLarge(benchmark::State& state) {
  const int blocks = static_cast<int>(state.range(0));
  const auto document = [blocks] {
    return CanvasState::create(makeDiagramList({bench::nestedDiagram(blocks)}));
  };
  measureOpen(state, document(), document());
}
BENCHMARK(BM_OpenLargeOverLarge)->Arg(250)->Arg(999)->Arg(4000)->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_PdfExportLarge(benchmark::State& state) {
  Window window(bench::documentA());
  QTemporaryDir dir;
  auto dialogs = std::make_shared<Dialogs>();
  dialogs->path = dir.filePath("a.pdf");
  auto previous = setFileDialogs(dialogs);
  double stall = 0;
  for (auto _ : state) {
    bool done = false;
    StallMeter meter;
    ExportService::exportAllAsPdf({window.diagram(0)}, [&] { done = true; });
    waitUntil([&] { return done; });
    stall = std::max(stall, meter.longestMs());
  }
  state.counters["longest_stall_ms"] = stall;
  state.counters["file_MB"] = static_cast<double>(QFile(dialogs->path).size()) / 1e6;
  setFileDialogs(previous);
}
BENCHMARK(BM_PdfExportLarge)->Unit(benchmark::kMillisecond)->Iterations(2);

// Until the save dialog opens; the file written after it is not timed.
void BM_PngExportLarge(benchmark::State& state) {
  Window window(bench::documentA());
  QTemporaryDir dir;
  auto dialogs = std::make_shared<Dialogs>();
  dialogs->path = dir.filePath("a.png");
  QElapsedTimer clock;
  std::vector<double> toDialog;
  dialogs->onSave = [&] { toDialog.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6); };
  auto previous = setFileDialogs(dialogs);
  // The clipboard plug-in answers at once.
  ExportService::setChannelSender(
      [](const std::string&, codec::Bytes, std::function<void(std::optional<codec::Bytes>)> reply) {
        reply(codec::encodeSuccess(codec::Value()));
      });
  const double before = statusMiB("VmRSS");
  resetPeak();
  double stall = 0;
  for (auto _ : state) {
    bool done = false;
    StallMeter meter;
    clock.start();
    ExportService::exportDiagramAsPng(window.diagram(0), [&] { done = true; });
    waitUntil([&] { return done; });
    stall = std::max(stall, meter.longestMs());
  }
  const double peak = statusMiB("VmHWM") - before;
  QCoreApplication::processEvents();
  state.counters["to_dialog_ms"] = median(toDialog);
  state.counters["longest_stall_ms"] = stall;
  state.counters["peak_MiB_above_start"] = peak;
  state.counters["kept_MiB_after"] = statusMiB("VmRSS") - before;
  QImageReader::setAllocationLimit(0);  // the written picture is larger than Qt reads by default
  const QImage written(dialogs->path);
  state.counters["raw_MiB"] = static_cast<double>(written.sizeInBytes()) / (1 << 20);
  state.counters["height_px"] = written.height();
  ExportService::setChannelSender({});
  setFileDialogs(previous);
}
BENCHMARK(BM_PngExportLarge)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace korvi
