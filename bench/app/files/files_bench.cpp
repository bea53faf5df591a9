// Export and file speed: PNG of a 999-block diagram at ratio 3, PDF of 200
// diagrams (with its peak memory), saving and opening 999 diagrams.
//
// The frames are stand-ins with the drawing cost of block boxes: each block a
// bordered box with its text laid out in the block text style.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "models/canvas_state.h"
#include "services/diagram_render_registry.h"
#include "services/export_service.h"
#include "services/json_service.h"
#include "toolkit/layout_item.h"
#include "toolkit/text.h"

namespace korvi {
namespace {

constexpr double kBlockHeight = 30;
constexpr double kDiagramWidth = 300;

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

class Frame : public LayoutItem {
 public:
  explicit Frame(int blocks) : height_(31 + blocks * kBlockHeight) {
    for (int i = 0; i < blocks; ++i) {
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
  QSizeF performLayout(const BoxConstraints&) override { return {kDiagramWidth, height_}; }

 private:
  double height_;
};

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

void waitUntil(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Peak resident memory since the last reset, in MiB (Linux).
double peakMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  return 0;
}
double currentMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  return 0;
}
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Canvas {
  QGraphicsScene scene;
  QGraphicsView view{&scene};
  std::vector<std::string> ids;
  Canvas() {
    view.resize(800, 600);
    view.show();
  }
  ~Canvas() {
    for (const auto& id : ids) DiagramRenderRegistry::instance().unregisterDiagram(id);
  }
  void add(const std::string& id, int blocks, QPointF at) {
    auto* frame = new Frame(blocks);
    frame->setRootConstraints(BoxConstraints::loose(QSizeF(1e9, 1e9)));
    frame->setPos(at);
    scene.addItem(frame);
    DiagramRenderRegistry::instance().registerDiagram(id)->attach(frame);
    ids.push_back(id);
  }
};

void BM_PngCapture999Blocks(benchmark::State& state) {
  Canvas canvas;
  canvas.add("big", 999, {0, 0});
  LayoutItem::flushLayout();
  qint64 bytes = 0;
  for (auto _ : state) {
    bool done = false;
    ExportService::captureAsPng("big", ExportService::kPngPixelRatio,
                                [&](std::optional<QByteArray> png) {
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
  QGraphicsItem* frame = DiagramRenderRegistry::instance().get("big")->item();
  for (auto _ : state) {
    QImage image = ExportService::renderItem(frame, ExportService::kPngPixelRatio);
    benchmark::DoNotOptimize(image);
    state.counters["pixels_M"] = static_cast<double>(image.width()) * image.height() / 1e6;
  }
}
BENCHMARK(BM_Render999Blocks)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PdfExport200Diagrams(benchmark::State& state) {
  Canvas canvas;
  std::vector<DiagramPtr> diagrams;
  for (int i = 0; i < 200; ++i) {
    const std::string id = "d" + std::to_string(i);
    const QPointF at((i % 4) * 340.0, (i / 4) * 200.0);
    canvas.add(id, 5, at);
    diagrams.push_back(DiagramModel::create(Point{at.x(), at.y()}, i, kDiagramWidth,
                                            DiagramOptions{.id = id, .title = "Diagramm"}));
  }
  LayoutItem::flushLayout();
  QTemporaryDir dir;
  auto dialogs = std::make_shared<Dialogs>();
  dialogs->path = dir.filePath("all.pdf");
  auto previous = setFileDialogs(dialogs);
  const double before = currentMiB();
  resetPeak();
  for (auto _ : state) {
    bool done = false;
    ExportService::exportAllAsPdf(diagrams, [&] { done = true; });
    waitUntil([&] { return done; });
  }
  state.counters["peak_MiB_above_start"] = peakMiB() - before;
  state.counters["pdf_MiB"] = static_cast<double>(QFile(dialogs->path).size()) / (1 << 20);
  setFileDialogs(previous);
}
BENCHMARK(BM_PdfExport200Diagrams)->Unit(benchmark::kMillisecond)->Iterations(3);

CanvasStatePtr document999() {
  std::vector<DiagramPtr> diagrams;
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
    JsonService::exportToFile(document, [&] { done = true; });
    waitUntil([&] { return done; });
  }
  state.counters["file_KiB"] = static_cast<double>(QFile(dialogs->path).size()) / 1024;
  setFileDialogs(previous);
}
BENCHMARK(BM_Save999Diagrams)->Unit(benchmark::kMillisecond);

void BM_Open999Diagrams(benchmark::State& state) {
  QTemporaryDir dir;
  auto dialogs = std::make_shared<Dialogs>();
  dialogs->path = dir.filePath("doc.json");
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

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (!korvi::loadBundledFonts(QStringLiteral(KORVI_BENCH_ASSETS_DIR))) {
    std::fprintf(stderr, "bundled fonts missing in %s\n", KORVI_BENCH_ASSETS_DIR);
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
