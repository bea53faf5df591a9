#pragma once

// What the element view tests share: a state scope with a fake platform, block
// makers, and a stand-in for the diagram frame that keeps one top-level list
// per diagram in step with the document.

#include "models/canvas_state.h"
#include "models/diagram_model.h"
#include "providers/canvas_provider.h"
#include "providers/clipboard_provider.h"
#include "providers/ui_state_provider.h"
#include "state/provider.h"
#include "toolkit/text.h"
#include "view_test_support.h"
#include "widgets/elements/element_list_widget.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QTest>

#include <map>
#include <memory>

namespace korvi::testing {

inline ElementPtr block(KorviElementType type, std::string text, std::vector<ElementPtr> children = {}) {
  return KorviElement::create(std::move(text), type, {.children = makeElementList(std::move(children))});
}

inline ElementPtr alternative(std::string text, std::vector<ElementPtr> trueBranch = {},
                              std::vector<ElementPtr> falseBranch = {},
                              std::optional<double> customTrueWidth = std::nullopt) {
  return KorviElement::create(std::move(text), KorviElementType::alternative,
                              {.trueBranch = makeElementList(std::move(trueBranch)),
                               .falseBranch = makeElementList(std::move(falseBranch)),
                               .customTrueWidth = customTrueWidth});
}

// A document of diagrams, each shown by a top-level list laid out at its width.
class Frames {
 public:
  explicit Frames(ProviderScope& scope) : scope_(scope) {
    subscription_ = canvas().listen([this](const CanvasStatePtr&, const CanvasStatePtr&) { sync(); });
    sync();
  }

  CanvasNotifier& canvas() { return scope_.read(canvasProvider); }
  const DiagramPtr& diagram(std::size_t index) { return canvas().state()->diagrams()->at(index); }
  // Replaces the document and shows every diagram.
  void load(std::vector<DiagramPtr> diagrams) {
    canvas().loadState(CanvasState::create(std::make_shared<const std::vector<DiagramPtr>>(std::move(diagrams))));
  }
  ElementListWidget& list(const std::string& diagramId) { return *lists_.at(diagramId); }
  ElementListWidget& list(std::size_t index) { return list(diagram(index)->id()); }

  void flushLayout() {
    for (auto& [id, list] : lists_) list->flushLayout();
  }

  void sync() {
    for (const DiagramPtr& diagram : *canvas().state()->diagrams()) {
      auto& list = lists_[diagram->id()];
      if (!list) list = std::make_unique<ElementListWidget>(scope_);
      ElementListConfig config{diagram->children(), diagram->id()};
      config.diagramWidth = diagram->width();
      list->setConfig(std::move(config));
      list->layout(BoxConstraints::tightForWidth(diagram->width()));
    }
  }

 private:
  ProviderScope& scope_;
  std::map<std::string, std::unique_ptr<ElementListWidget>> lists_;
  Subscription subscription_;
};

// A shown window whose scene holds `item` while it lives, for real pointer input.
class ShownScene {
 public:
  explicit ShownScene(QGraphicsItem& item) : item_(item) {
    scene_.addItem(&item_);
    view_.setSceneRect(0, 0, 400, 300);
    view_.resize(420, 320);
    view_.show();
    exposed_ = QTest::qWaitForWindowExposed(&view_);
  }
  ~ShownScene() { scene_.removeItem(&item_); }
  bool exposed() const { return exposed_; }
  QWidget* viewport() const { return view_.viewport(); }
  QPoint toView(QPointF scenePoint) const { return view_.mapFromScene(scenePoint); }
  QPointF toScene(QPoint viewPoint) const { return view_.mapToScene(viewPoint); }

 private:
  QGraphicsItem& item_;
  QGraphicsScene scene_;
  QGraphicsView view_{&scene_};
  bool exposed_ = false;
};

inline DiagramPtr diagramOf(std::vector<ElementPtr> children, double width = 300) {
  return DiagramModel::create({40, 40}, 1, width, {.children = makeElementList(std::move(children))});
}

}  // namespace korvi::testing
