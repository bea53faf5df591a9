// Export and file speed: PNG of a 999-block diagram at ratio 3, PDF of 200
// diagrams (with its peak memory), the whole export path on the large
// documents against a one-block baseline, saving and opening 999 diagrams.
//
// The PNG and PDF figures come from real diagram frames on a real canvas; the
// stand-in frame measures the drawing and encoding alone.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "documents.h"
#include "models/canvas_state.h"
#include "providers/canvas_provider.h"
#include "state/provider.h"
#include "toolkit/transformation.h"
#include "widgets/canvas/korvi_canvas.h"
#include "services/diagram_render_registry.h"
#include "services/export_service.h"
#include "services/json_service.h"
#include "toolkit/build_phase.h"
#include "toolkit/layout_item.h"
#include "toolkit/text.h"

namespace korvi {
namespace {

// Each block box is this tall and starts 31 below the top of its frame, so a frame of n blocks is
// 31 + 30n high: 999 blocks give 30 001.
constexpr double kBlockHeight = 30;
constexpr double kDiagramWidth = 300;

// A graphics item of fixed size 300 × 30 that paints a bordered white rectangle and, 8 across and
// 5 down inside it, the block's text, which is laid out once when the box is made.
class BlockBox : public QGraphicsItem {
 public:
  BlockBox(QString text, QGraphicsItem* parent)
      : QGraphicsItem(parent), text_(std::move(text), TextStyle::block()) {}
  QRectF boundingRect() const override { return {0, 0, kDiagramWidth, kBlockHeight}; }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
    painter->setPen(QPen(QColor::fromRgba(0xFF1565C0), 1));
    painter->setBrush(Qt::white);
    painter->drawRect(boundingRect());
    text_.paint(painter, QPointF(8, 5));
  }

 private:
  LaidOutText text_;
};

// A layout item sized by its block count alone, whose block boxes are its Qt child items and so
// are deleted with it.
class Frame : public LayoutItem {
 public:
  explicit Frame(int blocks) : height_(31 + blocks * kBlockHeight) {
    for (int i = 0; i < blocks; ++i) {
      // Box i sits at 31 + 30i, so box 0 starts at 31 and box 998 at 29 971, filling the frame's
      // 30 001.
      auto* box = new BlockBox(QStringLiteral("Anweisung %1").arg(i), this);
      box->setPos(0, 31 + i * kBlockHeight);
    }
  }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor::fromRgba(0xFF1565C0));
    painter->drawRoundedRect(QRectF(QPointF(), size()), 8, 8);
  }

 protected:
  // The constraints are ignored: the size is always 300 wide and the height fixed in the
  // constructor.
  QSizeF performLayout(const BoxConstraints&) override { return {kDiagramWidth, height_}; }

 private:
  double height_;
};

// Answers every save and open request at once with the preset path, without showing anything, so
// an export or import runs with no user.
class Dialogs : public FileDialogs {
 public:
  QString path;
  void saveFile(const QString&, const QString&, const QString&,
                std::function<void(std::optional<QString>)> done) override {
    done(path);
  }
  void openFile(const QString&, std::function<void(std::optional<QString>)> done) override {
    done(path);
  }
};

// Sleeps between events, as the application's event loop does: a busy wait
// would take a core from the export's threads.
void waitUntil(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Peak resident memory since the last reset, in MiB (Linux).
double peakMiB() {
  // VmHWM is given in kB. substr(6) drops the field name, stod skips the blanks and stops at the
  // unit, and dividing by 1024 gives MiB. If no such line exists the result is 0.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  return 0;
}
// Current resident memory in MiB, read from VmRSS in the same way as the peak.
double currentMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  return 0;
}
// The calling thread's CPU time.
double threadCpuMs() {
  // Seconds and nanoseconds are folded into milliseconds: 2 s and 500 000 ns give 2000.5 ms.
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}
// Writing 5 to clear_refs resets the process's VmHWM peak to its current resident size, so later
// peaks count from here.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A plain scene and view, with no document behind them, whose frames are registered under ids so
// the export service can find them by id.
struct Canvas {
  QGraphicsScene scene;
  QGraphicsView view{&scene};
  std::vector<std::string> ids;
  Canvas() {
    view.resize(800, 600);
    view.show();
  }
  ~Canvas() {
    // The destructor body runs before the members are destroyed, so every frame is unregistered
    // while the scene still owns it.
    for (const auto& id : ids) DiagramRenderRegistry::instance().unregisterDiagram(id);
  }
  void add(const std::string& id, int blocks, QPointF at) {
    auto* frame = new Frame(blocks);
    // Loose bounds of 1e9 put no cap on the frame, which then takes its own 300 × height size.
    frame->setRootConstraints(BoxConstraints::loose(QSizeF(1e9, 1e9)));
    frame->setPos(at);
    scene.addItem(frame);
    // Export looks up the item by this id; the model ids passed to the export must match.
    DiagramRenderRegistry::instance().registerDiagram(id)->attach(frame);
    ids.push_back(id);
  }
};

// Runs the PDF export into a temporary file; peak memory counts from the start.
void measurePdfExport(benchmark::State& state, const std::vector<DiagramPtr>& diagrams) {
  QTemporaryDir dir;
  auto dialogs = std::make_shared<Dialogs>();
  dialogs->path = dir.filePath("all.pdf");
  auto previous = setFileDialogs(dialogs);
  // RSS is read before the peak is reset, and the peak is never reset between iterations, so the
  // counter is the highest peak of all iterations above this starting point.
  const double before = currentMiB();
  resetPeak();
  for (auto _ : state) {
    bool done = false;
    ExportService::exportAllAsPdf(diagrams, [&] { done = true; });
    waitUntil([&] { return done; });
  }
  state.counters["peak_MiB_above_start"] = peakMiB() - before;
  // The size of the file left by the last iteration, in MiB.
  state.counters["pdf_MiB"] = static_cast<double>(QFile(dialogs->path).size()) / (1 << 20);
  setFileDialogs(previous);
}

void BM_PngCapture999Blocks(benchmark::State& state) {
  Canvas canvas;
  canvas.add("big", 999, {0, 0});
  // Lays the scene out first, so the frame already has its size when the capture starts.
  BuildPhase::flush(&canvas.scene);
  qint64 bytes = 0;
  for (auto _ : state) {
    bool done = false;
    ExportService::captureAsPng("big", ExportService::kPngPixelRatio,
                                [&](std::optional<QByteArray> png) {
                                  // -1 records a capture that returned no PNG.
                                  bytes = png ? png->size() : -1;
                                  done = true;
                                });
    waitUntil([&] { return done; });
  }
  state.counters["png_MiB"] = static_cast<double>(bytes) / (1 << 20);
}
BENCHMARK(BM_PngCapture999Blocks)->Unit(benchmark::kMillisecond)->Iterations(3);

// The drawing alone, without waiting for a frame and without the PNG encoder.
void BM_Render999Blocks(benchmark::State& state) {
  Canvas canvas;
  canvas.add("big", 999, {0, 0});
  // Takes the item back from the registry, as the export does, and draws it with the export's own
  // renderer.
  QGraphicsItem* frame = DiagramRenderRegistry::instance().get("big")->item();
  for (auto _ : state) {
    QImage image = ExportService::renderItem(frame, ExportService::kPngPixelRatio);
    benchmark::DoNotOptimize(image);
    // For example, an item 300 × 30 001 at a ratio of 3 gives 900 × 90 003, about 81 million
    // pixels.
    state.counters["pixels_M"] = static_cast<double>(image.width()) * image.height() / 1e6;
  }
}
BENCHMARK(BM_Render999Blocks)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PdfExport200Diagrams(benchmark::State& state) {
  Canvas canvas;
  std::vector<DiagramPtr> diagrams;
  for (int i = 0; i < 200; ++i) {
    const std::string id = "d" + std::to_string(i);
    // Four columns 340 apart and rows 200 apart; diagram 5 lands at (340, 200). A frame of 5
    // blocks is 181 high, so the rows do not overlap.
    const QPointF at((i % 4) * 340.0, (i / 4) * 200.0);
    canvas.add(id, 5, at);
    diagrams.push_back(DiagramModel::create(Point{at.x(), at.y()}, i, kDiagramWidth,
                                            DiagramOptions{.id = id, .title = "Diagramm"}));
  }
  BuildPhase::flush(&canvas.scene);
  measurePdfExport(state, diagrams);
}
BENCHMARK(BM_PdfExport200Diagrams)->Unit(benchmark::kMillisecond)->Iterations(3);

// A real canvas on real state holders, shown offscreen.
struct RealCanvas {
  // Members are built in declaration order, so the scope and the transformation exist before the
  // canvas that takes both.
  ProviderScope scope{platform()};
  Transformation transformation;
  KorviCanvasState canvas{scope, KorviCanvas{&transformation}};
  RealCanvas() {
    canvas.resize(1000, 600);
    canvas.show();
    settle();
  }
  static Platform platform() {
    Platform p;
    p.measureWord = blockWordMeasurer();
    // View metrics are always answered with a fixed value, never with none.
    p.viewMetrics = [] { return std::optional<ViewInfo>(ViewInfo{1600, 1}); };
    // Posted work runs at once on the calling thread, so document changes reach the canvas within
    // the same call.
    p.postToUi = [](std::function<void()> work) { work(); };
    return p;
  }
  CanvasNotifier& document() { return scope.read(canvasProvider); }
  void settle() {
    // Three rounds of flushing and event handling give work that one round posts a chance to be
    // handled before the next step.
    for (int i = 0; i < 3; ++i) {
      canvas.flush();
      QCoreApplication::processEvents();
    }
  }
  void addBlocks(const std::string& diagramId, int count) {
    // Each block goes in at root index i, so after the loop the blocks stand in order 0 to
    // count−1. kMaxElements is passed as the limit.
    for (int i = 0; i < count; ++i)
      document().addElement(InsertPosition{diagramId, std::nullopt, InsertBranch::root, i},
                            KorviElement::create("Anweisung " + std::to_string(i),
                                                 KorviElementType::instruction),
                            kMaxElements);
  }
};

void BM_PngExportReal999Blocks(benchmark::State& state) {
  RealCanvas canvas;
  // Takes the first diagram of the freshly made document, so the initial state must hold at least
  // one.
  const DiagramPtr diagram = canvas.document().state()->diagrams()->front();
  canvas.addBlocks(diagram->id(), 999);
  canvas.settle();
  QTemporaryDir dir;
  auto dialogs = std::make_shared<Dialogs>();
  dialogs->path = dir.filePath("big.png");
  auto previous = setFileDialogs(dialogs);
  // The clipboard answers at once, as a plug-in that keeps the file would.
  ExportService::setChannelSender(
      [](const std::string&, codec::Bytes, std::function<void(std::optional<codec::Bytes>)> reply) {
        // Every channel message gets an immediate success reply carrying an empty value.
        reply(codec::encodeSuccess(codec::Value()));
      });
  // The longest time the event loop did not get to run during an export.
  QElapsedTimer sinceTick;
  qint64 longestStall = 0;
  QTimer ticker;
  // The timer fires every 5 ms, and each timeout records the gap since the previous one. A 40 ms
  // gap means the loop was held for about 35 ms beyond its tick.
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    longestStall = std::max(longestStall, sinceTick.restart());
  });
  ticker.start(5);
  for (auto _ : state) {
    bool done = false;
    // Restarted at each iteration, so the first gap of a run is measured from the start of that
    // export.
    sinceTick.start();
    ExportService::exportDiagramAsPng(canvas.document().state()->diagrams()->front(),
                                      [&] { done = true; });
    waitUntil([&] { return done; });
  }
  state.counters["longest_stall_ms"] = static_cast<double>(longestStall);
  // Reads the written file back to report its size in pixels.
  const QImage written(dialogs->path);
  state.counters["width_px"] = written.width();
  state.counters["height_px"] = written.height();
  // Clears the sender and puts the previous dialogs back, so later benchmarks see the state from
  // before.
  ExportService::setChannelSender({});
  setFileDialogs(previous);
}
BENCHMARK(BM_PngExportReal999Blocks)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_PdfExportReal200Diagrams(benchmark::State& state) {
  RealCanvas canvas;
  const std::string first = canvas.document().state()->diagrams()->front()->id();
  canvas.addBlocks(first, 4);
  for (int i = 1; i < 200; ++i) {
    // Diagrams 1 to 199 go in four columns 420 apart and rows 260 apart; diagram 6 lands at (880,
    // 300). Dereferencing the returned id requires that the add succeeded under kMaxDiagrams.
    const auto id = canvas.document().addDiagram(Point{40.0 + (i % 4) * 420, 40.0 + (i / 4) * 260},
                                                 kMaxDiagrams);
    canvas.addBlocks(*id, 4);
  }
  canvas.settle();
  const DiagramList diagrams = canvas.document().state()->diagrams();
  measurePdfExport(state, std::vector<DiagramPtr>(diagrams->begin(), diagrams->end()));
}
BENCHMARK(BM_PdfExportReal200Diagrams)->Unit(benchmark::kMillisecond)->Iterations(2);

// The whole export path on a real canvas, from the click to the finished file:
// click → save dialog, Enter → file written, the longest turn of the UI thread
// (a timer posted every 5 ms records the largest gap), the peak memory above
// the start as a multiple of the raw picture, and what stays after. Each
// iteration exports the one-block baseline and then the large document, so
// both see the same machine load.
struct ExportRun {
  // Click to dialog, dialog to finished file, and the longest wall-clock gap between probe ticks,
  // all in ms.
  double toDialogMs = 0, toFileMs = 0, longestTurnMs = 0;
  // The most CPU time the UI thread spent between two ticks of the probe: a
  // loaded machine stretches the wall time of a turn, not this.
  double longestTurnCpuMs = 0;
  double cpuMs = 0;  // of every thread of the process: what a loaded machine cannot hide
};

class ExportPath {
 public:
  // Loads the document, lets the canvas settle, then installs its timed dialogs writing to "out"
  // in its own temporary directory, and a channel sender that succeeds at once. The destructor
  // undoes both.
  explicit ExportPath(CanvasStatePtr document) {
    canvas_.document().loadState(std::move(document));
    canvas_.settle();
    dialogs_->path = dir_.filePath("out");
    previous_ = setFileDialogs(dialogs_);
    ExportService::setChannelSender([](const std::string&, codec::Bytes,
                                       std::function<void(std::optional<codec::Bytes>)> reply) {
      reply(codec::encodeSuccess(codec::Value()));
    });
  }
  ~ExportPath() {
    ExportService::setChannelSender({});
    setFileDialogs(previous_);
  }
  QSizeF frameSize() {
    // The size of the first diagram's registered item, or an empty size if none is registered or
    // it has no item.
    const auto key = DiagramRenderRegistry::instance().get(diagrams().front()->id());
    return key && key->item() ? ExportService::itemSize(key->item()) : QSizeF();
  }
  std::vector<DiagramPtr> diagrams() {
    const DiagramList list = canvas_.document().state()->diagrams();
    return {list->begin(), list->end()};
  }
  ExportRun run(bool pdf) {
    ExportRun result;
    QElapsedTimer clock, sinceTick;
    qint64 dialogAt = -1;
    // dialogAt stays −1 unless the save dialog is asked for during this run.
    dialogs_->onSave = [&] { dialogAt = clock.elapsed(); };
    qint64 longest = 0;
    double cpuAtTick = threadCpuMs(), longestCpu = 0;
    const auto tick = [&] {
      const double cpu = threadCpuMs();
      // CPU time of this thread between two ticks, so a busy thread shows up even when the wall
      // gap is stretched by other load.
      longestCpu = std::max(longestCpu, cpu - cpuAtTick);
      cpuAtTick = cpu;
      longest = std::max(longest, sinceTick.restart());
    };
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, tick);
    probe.start(5);
    bool done = false;
    const std::clock_t cpuBefore = std::clock();
    clock.start();
    sinceTick.start();
    if (pdf)
      ExportService::exportAllAsPdf(diagrams(), [&] { done = true; });
    else
      ExportService::exportDiagramAsPng(diagrams().front(), [&] { done = true; });
    waitUntil([&] { return done; });
    // One more tick after the export ends measures the last stretch, which no timer tick has
    // closed yet.
    tick();
    result.toDialogMs = static_cast<double>(dialogAt);
    // The time from the dialog to the end: a run of 900 ms with the dialog at 120 ms gives 780.
    result.toFileMs = static_cast<double>(clock.elapsed() - dialogAt);
    result.longestTurnMs = static_cast<double>(longest);
    result.longestTurnCpuMs = longestCpu;
    // std::clock measures CPU time of the whole process, so export work on other threads is
    // included.
    result.cpuMs = 1000.0 * static_cast<double>(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
    return result;
  }

 private:
  // Records the moment the save dialog is asked for, then answers like Dialogs.
  struct TimedDialogs : Dialogs {
    std::function<void()> onSave;
    void saveFile(const QString& title, const QString& name, const QString& extension,
                  std::function<void(std::optional<QString>)> done) override {
      if (onSave) onSave();
      Dialogs::saveFile(title, name, extension, std::move(done));
    }
  };
  RealCanvas canvas_;
  QTemporaryDir dir_;
  std::shared_ptr<TimedDialogs> dialogs_ = std::make_shared<TimedDialogs>();
  std::shared_ptr<FileDialogs> previous_;
};

// state.range(0): 0 the 999-block document, 1 a taller one of 999 instructions;
// state.range(1): 0 PNG, 1 PDF.
void BM_ExportPath(benchmark::State& state) {
  // Argument 0 takes documentA; otherwise one 800-wide diagram titled "Lang" of 999 instructions
  // is built.
  CanvasStatePtr large = state.range(0) == 0 ? bench::documentA() : [] {
    std::vector<ElementPtr> blocks;
    for (int i = 0; i < 999; ++i)
      blocks.push_back(KorviElement::create("Anweisung " + std::to_string(i),
                                            KorviElementType::instruction));
    return CanvasState::create(makeDiagramList({DiagramModel::create(
        {40, 40}, 1, 800, {.title = "Lang", .children = makeElementList(std::move(blocks))})}));
  }();
  const bool pdf = state.range(1) == 1;
  // The one-block baseline is built first, so both documents are loaded before any timing starts.
  ExportPath baseline(bench::oneBlockDocument());
  ExportPath path(std::move(large));
  const double ratio = pdf ? ExportService::kPdfPixelRatio : ExportService::kPngPixelRatio;
  const QSizeF size = path.frameSize();
  // The raw picture in MiB at 4 bytes per pixel, with each side rounded up to whole pixels. A 300
  // × 181 frame at a ratio of 3 gives 900 × 543 × 4 bytes, about 1.86 MiB.
  const double rawMiB = std::ceil(size.width() * ratio) * std::ceil(size.height() * ratio) * 4 / (1 << 20);
  ExportRun worst, base;
  double peakRatio = 0, keptMiB = 0;
  for (auto _ : state) {
    // The baseline runs first in each iteration, right before the large document, so both meet the
    // same machine load.
    const ExportRun b = baseline.run(pdf);
    base.toDialogMs = std::max(base.toDialogMs, b.toDialogMs);
    const double before = currentMiB();
    // The peak is reset after RSS is read, so the peak ratio counts only the large document's run.
    resetPeak();
    const ExportRun r = path.run(pdf);
    peakRatio = std::max(peakRatio, (peakMiB() - before) / rawMiB);
    // What is still resident after the run, above the starting point; the largest over all
    // iterations.
    keptMiB = std::max(keptMiB, currentMiB() - before);
    worst.toDialogMs = std::max(worst.toDialogMs, r.toDialogMs);
    worst.toFileMs = std::max(worst.toFileMs, r.toFileMs);
    worst.cpuMs = std::max(worst.cpuMs, r.cpuMs);
    // The longest turn covers both runs, the baseline's as well as the large document's.
    worst.longestTurnMs = std::max({worst.longestTurnMs, r.longestTurnMs, b.longestTurnMs});
    worst.longestTurnCpuMs =
        std::max({worst.longestTurnCpuMs, r.longestTurnCpuMs, b.longestTurnCpuMs});
  }
  state.counters["width_px"] = std::ceil(size.width() * ratio);
  state.counters["height_px"] = std::ceil(size.height() * ratio);
  state.counters["click_to_dialog_ms"] = worst.toDialogMs;
  state.counters["baseline_click_to_dialog_ms"] = base.toDialogMs;
  state.counters["enter_to_file_ms"] = worst.toFileMs;
  state.counters["cpu_ms_all_threads"] = worst.cpuMs;
  state.counters["longest_turn_ms"] = worst.longestTurnMs;
  state.counters["longest_turn_ui_cpu_ms"] = worst.longestTurnCpuMs;
  state.counters["peak_per_raw_image"] = peakRatio;
  state.counters["kept_MiB"] = keptMiB;
}
// Four cases: both documents, each exported as PNG and as PDF.
BENCHMARK(BM_ExportPath)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

CanvasStatePtr document999() {
  std::vector<DiagramPtr> diagrams;
  // 999 diagrams offset by one unit each way, so they overlap, each with one block whose text
  // holds non-ASCII letters and a numbered title.
  for (int i = 0; i < 999; ++i) {
    auto block = KorviElement::create("Anweisung mit Größe " + std::to_string(i),
                                      KorviElementType::instruction);
    diagrams.push_back(DiagramModel::create(
        Point{40.0 + i, 40.0 + i}, i, 400,
        DiagramOptions{.title = "Struktogramm " + std::to_string(i),
                       .children = makeElementList({block})}));
  }
  return CanvasState::create(makeDiagramList(std::move(diagrams)));
}

void BM_Save999Diagrams(benchmark::State& state) {
  const CanvasStatePtr document = document999();
  QTemporaryDir dir;
  auto dialogs = std::make_shared<Dialogs>();
  dialogs->path = dir.filePath("doc.json");
  auto previous = setFileDialogs(dialogs);
  for (auto _ : state) {
    bool done = false;
    // The callback's success flag is ignored; only the end of the save is awaited.
    JsonService::exportToFile(document, [&](bool) { done = true; });
    waitUntil([&] { return done; });
  }
  // The size of the last saved file, in KiB.
  state.counters["file_KiB"] = static_cast<double>(QFile(dialogs->path).size()) / 1024;
  setFileDialogs(previous);
}
BENCHMARK(BM_Save999Diagrams)->Unit(benchmark::kMillisecond);

void BM_Open999Diagrams(benchmark::State& state) {
  QTemporaryDir dir;
  auto dialogs = std::make_shared<Dialogs>();
  dialogs->path = dir.filePath("doc.json");
  // The file is written once, before timing; each iteration then opens it through the dialogs,
  // which hand back this path.
  writeWholeFile(dialogs->path, JsonService::encode(*document999()));
  auto previous = setFileDialogs(dialogs);
  for (auto _ : state) {
    CanvasStatePtr opened;
    JsonService::importFromFile([&](CanvasStatePtr s) { opened = std::move(s); });
    waitUntil([&] { return opened != nullptr; });
    benchmark::DoNotOptimize(opened);
  }
  setFileDialogs(previous);
}
BENCHMARK(BM_Open999Diagrams)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvi
