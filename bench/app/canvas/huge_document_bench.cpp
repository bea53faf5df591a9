// Documents far larger than the editor makes. 20 000 one-block diagrams, four
// to a row: opening it (the text read, the frames built and the first frame
// painted) and the pan and zoom frames over it; frames are built only near the
// visible area, so both follow what the view shows, not the document.
#include "bench_main.h"
#include "documents.h"

#include "providers/canvas_provider.h"
#include "services/json_service.h"
#include "toolkit/text.h"
#include "toolkit/transformation.h"
#include "widgets/canvas/korvi_canvas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>

namespace korvi {
namespace {

constexpr int kDiagrams = 20'000;

double statusMiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::string(field).size() + 1)) / 1024;
  return 0;
}
// Freed memory goes back first, so that it neither lends to nor counts in the peak.
void resetPeak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

Platform platform() {
  Platform p;
  p.measureWord = blockWordMeasurer();
  p.postToUi = [](std::function<void()> work) { work(); };
  return p;
}

struct Window {
  explicit Window(CanvasStatePtr document) : scope(platform()) {
    canvas = std::make_unique<KorviCanvasState>(scope, KorviCanvas{&transformation});
    canvas->resize(1000, 600);
    canvas->show();
    QCoreApplication::processEvents();
    scope.read(canvasProvider).loadState(std::move(document));
    repaint();
  }
  void repaint() {
    canvas->flush();
    canvas->viewport()->render(&frame);
  }
  ProviderScope scope;
  Transformation transformation;
  std::unique_ptr<KorviCanvasState> canvas;
  QImage frame{1000, 600, QImage::Format_ARGB32_Premultiplied};
};

// From the file's text to the first painted frame, as opening it does, and the
// memory that takes: the process's peak while the first one opens, in all and
// above what it held before.
void BM_OpenHugeDocument(benchmark::State& state) {
  const QByteArray bytes = JsonService::encode(*bench::manyDiagrams(kDiagrams, 1));
  QCoreApplication::processEvents();
  double peak = 0;
  double above = 0;
  for (auto _ : state) {
    const bool first = peak == 0;
    state.PauseTiming();
    resetPeak();
    const double before = statusMiB("VmRSS:");
    state.ResumeTiming();
    {
      Window window(JsonService::decode(bytes));
      benchmark::DoNotOptimize(window.frame.constBits());
      state.PauseTiming();
      if (first) {
        peak = statusMiB("VmHWM:");
        above = peak - before;
      }
    }
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["peak_RSS_MiB"] = peak;
  state.counters["peak_MiB_above_text"] = above;
}
BENCHMARK(BM_OpenHugeDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

// Made on first use, gone before the application object.
Window& windowOnce() {
  static std::unique_ptr<Window> shared;
  if (!shared) {
    shared = std::make_unique<Window>(bench::manyDiagrams(kDiagrams, 1));
    bench::atTeardown([] { shared.reset(); });
  }
  return *shared;
}

// Panning down the rows 30 px a frame as a drag does (kept inside the
// boundary), past the area built before: new frames are built as they come near.
void BM_PanHugeDocument(benchmark::State& state) {
  Window& window = windowOnce();
  double longest = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    window.canvas->panBy(QPointF(0, -30));
    window.repaint();
    longest = std::max(longest, static_cast<double>(clock.nsecsElapsed()) / 1e6);
  }
  state.counters["longest_ms"] = longest;
}
BENCHMARK(BM_PanHugeDocument)->Unit(benchmark::kMillisecond)->Iterations(2000);

// Zooming about the view's centre, out and in again, as the wheel does.
void BM_ZoomHugeDocument(benchmark::State& state) {
  Window& window = windowOnce();
  window.transformation.setMatrix(QTransform(1, 0, 0, 1, 0, -20000));
  double factor = 0.9;
  int step = 0;
  double longest = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    if (++step % 10 == 0) factor = 1 / factor;
    window.canvas->zoomAbout(QPointF(500, 300), factor);
    window.repaint();
    longest = std::max(longest, static_cast<double>(clock.nsecsElapsed()) / 1e6);
  }
  state.counters["longest_ms"] = longest;
}
BENCHMARK(BM_ZoomHugeDocument)->Unit(benchmark::kMillisecond)->Iterations(200);

// Files far beyond what the editor makes, from their text: a million empty
// diagrams (all at one place) opened and drawn, and one diagram of 2.2 million
// blocks, which opening refuses. Peak memory above the start, for each.
void BM_OpenMillionEmptyDiagrams(benchmark::State& state) {
  std::string text = R"({"canvas": {"diagrams": [)";
  for (int i = 0; i < 1'000'000; ++i) text += i == 0 ? "{}" : ",{}";
  text += "]}}";
  const QByteArray bytes = QByteArray::fromStdString(text);
  text = {};
  double peak = 0;
  for (auto _ : state) {
    resetPeak();
    const double before = statusMiB("VmRSS:");
    {
      Window window(JsonService::decode(bytes));
      peak = statusMiB("VmHWM:") - before;
      state.counters["frames"] = static_cast<double>(window.canvas->framesInDrawingOrder().size());
    }
    QCoreApplication::processEvents();
  }
  state.counters["peak_MiB"] = peak;
}
BENCHMARK(BM_OpenMillionEmptyDiagrams)->Unit(benchmark::kMillisecond)->Iterations(1);

// Opened as a file is: the answer is no document and one "JSON import error" line.
int importErrorLines = 0;
void countImportErrors(QtMsgType, const QMessageLogContext&, const QString& message) {
  if (message.startsWith(QStringLiteral("JSON import error"))) ++importErrorLines;
}

class OpenDialog : public FileDialogs {
 public:
  QString path;
  void saveFile(const QString&, const QString&, const QString&,
                std::function<void(std::optional<QString>)> done) override {
    done(std::nullopt);
  }
  void openFile(const QString&, std::function<void(std::optional<QString>)> done) override { done(path); }
};

void BM_RefuseHugeDiagram(benchmark::State& state) {
  std::string text = R"({"canvas": {"diagrams": [{"children": [)";
  for (int i = 0; i < 2'200'000; ++i) text += i == 0 ? R"({"type": "instruction"})" : R"(,{"type": "instruction"})";
  text += "]}]}}";
  QTemporaryDir dir;
  auto dialog = std::make_shared<OpenDialog>();
  dialog->path = dir.filePath(QStringLiteral("huge.json"));
  writeWholeFile(dialog->path, QByteArray::fromStdString(text));
  text = {};
  const auto previous = setFileDialogs(dialog);
  double peak = 0;
  bool opened = false;
  importErrorLines = 0;
  const QtMessageHandler handler = qInstallMessageHandler(countImportErrors);
  for (auto _ : state) {
    resetPeak();
    const double before = statusMiB("VmRSS:");
    JsonService::importFromFile([&](CanvasStatePtr document) { opened = document != nullptr; });
    peak = statusMiB("VmHWM:") - before;
  }
  qInstallMessageHandler(handler);
  setFileDialogs(previous);
  state.counters["peak_MiB"] = peak;
  state.counters["opened"] = opened ? 1 : 0;
  state.counters["error_lines"] = importErrorLines;
}
BENCHMARK(BM_RefuseHugeDiagram)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace korvi
