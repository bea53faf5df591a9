// Pan and zoom of a 1000 × 600 canvas showing twelve diagrams: one step of the
// gesture followed by the repaint it causes. Nothing is laid out again; the
// "layouts" counter reports the frame layout passes per iteration (expected 0).
#include "bench_main.h"
#include "build_phase_test_access.h"

#include "providers/canvas_provider.h"
#include "providers/ui_state_provider.h"
#include "toolkit/build_phase.h"
#include "toolkit/layout_item.h"
#include "toolkit/text.h"
#include "toolkit/transformation.h"
#include "widgets/canvas/korvi_canvas.h"
#include "widgets/diagram/diagram_widget.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <memory>

namespace korvi {
namespace {

struct CanvasScene {
  CanvasScene() : scope(platform()) {
    std::vector<DiagramPtr> diagrams;
    for (int i = 0; i < 12; ++i) {
      std::vector<ElementPtr> blocks;
      for (int b = 0; b < 4; ++b) {
        blocks.push_back(KorviElement::create("Anweisung " + std::to_string(b),
                                              KorviElementType::instruction));
      }
      blocks.push_back(KorviElement::create(
          "Wiederhole solange x", KorviElementType::loopWhile,
          {.children = makeElementList({KorviElement::create("Schritt", KorviElementType::instruction)})}));
      diagrams.push_back(DiagramModel::create({40.0 + 330 * (i % 4), 40.0 + 260 * (i / 4)}, i + 1,
                                              300, {.children = makeElementList(std::move(blocks))}));
    }
    scope.read(canvasProvider).loadState(CanvasState::create(makeDiagramList(std::move(diagrams))));
    canvas = std::make_unique<KorviCanvasState>(scope, KorviCanvas{&transformation});
    canvas->resize(1000, 600);
    canvas->show();
    QCoreApplication::processEvents();
    repaint();
  }
  static Platform platform() {
    Platform p;
    p.measureWord = blockWordMeasurer();
    p.postToUi = [](std::function<void()> work) { work(); };
    return p;
  }
  // Root passes of the canvas scene: a pan or zoom must run none.
  int layoutPasses() const {
    return static_cast<int>(BuildPhaseTestAccess::rootPasses(BuildPhase::of(*canvas->scene())));
  }
  // Paints the viewport as a frame would, into an image of the view's size.
  void repaint() {
    canvas->flush();
    canvas->viewport()->render(&frame);
  }

  ProviderScope scope;
  Transformation transformation;
  std::unique_ptr<KorviCanvasState> canvas;
  QImage frame{1000, 600, QImage::Format_ARGB32_Premultiplied};
};

// Made on first use, gone before the application object.
CanvasScene& sceneOnce() {
  static std::unique_ptr<CanvasScene> shared;
  if (!shared) {
    shared = std::make_unique<CanvasScene>();
    bench::atTeardown([] { shared.reset(); });
  }
  return *shared;
}

void BM_PanRepaint(benchmark::State& state) {
  auto& scene = sceneOnce();
  scene.transformation.setMatrix(QTransform(1, 0, 0, 1, -200, -200));
  const int before = scene.layoutPasses();
  double direction = 1;
  for (auto _ : state) {
    scene.canvas->panBy(QPointF(7 * direction, 5 * direction));
    direction = -direction;
    scene.repaint();
  }
  state.counters["layouts"] = double(scene.layoutPasses() - before) / double(state.iterations());
}
BENCHMARK(BM_PanRepaint)->Unit(benchmark::kMillisecond);

void BM_ZoomRepaint(benchmark::State& state) {
  auto& scene = sceneOnce();
  scene.transformation.setMatrix(QTransform(1, 0, 0, 1, -200, -200));
  const int before = scene.layoutPasses();
  double factor = 1.1;
  for (auto _ : state) {
    scene.canvas->zoomAbout(QPointF(500, 300), factor);
    factor = 1 / factor;
    scene.repaint();
  }
  state.counters["layouts"] = double(scene.layoutPasses() - before) / double(state.iterations());
}
BENCHMARK(BM_ZoomRepaint)->Unit(benchmark::kMillisecond);

// Zoomed out as far as the boundary allows: the most grid dots.
void BM_ZoomedOutRepaint(benchmark::State& state) {
  auto& scene = sceneOnce();
  scene.transformation.setMatrix(QTransform(0.625, 0, 0, 0.625, 0, 0));
  for (auto _ : state) {
    scene.repaint();
  }
}
BENCHMARK(BM_ZoomedOutRepaint)->Unit(benchmark::kMillisecond);

// The grid alone, at the scales of the other cases.
void BM_GridPaint(benchmark::State& state) {
  Transformation transformation;
  const double scale = double(state.range(0)) / 1000;
  transformation.setMatrix(QTransform(scale, 0, 0, scale, -13, -7));
  QImage image(1000, 600, QImage::Format_ARGB32_Premultiplied);
  const GridPainter grid{&transformation, QSizeF(1000, 600)};
  for (auto _ : state) {
    QPainter painter(&image);
    grid.paint(&painter);
  }
}
BENCHMARK(BM_GridPaint)->Arg(625)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvi
