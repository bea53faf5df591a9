#pragma once

// Block makers and the fake platform are the element view tests'. Here: a
// real scene in a shown window: each diagram's top-level list is a root item
// at the diagram's position and width, kept in step with the document, under a
// focus-taking parent that stands for the main screen.

#include "../elements/fixture.h"

#include "models/canvas_state.h"
#include "models/diagram_model.h"
#include "providers/canvas_provider.h"
#include "providers/clipboard_provider.h"
#include "providers/ui_state_provider.h"
#include "state/provider.h"
#include "toolkit/build_phase.h"
#include "toolkit/layout_item.h"
#include "toolkit/text.h"
#include "widgets/elements/element_editing.h"
#include "widgets/elements/element_list_widget.h"
#include "widgets/elements/element_renderer.h"
#include "widgets/elements/inline_editor.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace korvi {

// The inner steps of a block's editing that no synthetic input reaches: a touch
// tap (the offscreen platform has no touch screen) and the close that the UI
// state's editing flag makes.
class ElementEditingProbe {
 public:
  static void tap(ElementEditing& e, const PointerDetails& at) { e.onTap(at); }
  static void submitText(ElementEditing& e, bool endEditing) { e.submitText(endEditing); }
};

}  // namespace korvi

namespace korvi::testing {

using Type = KorviElementType;

inline DiagramPtr diagramAt(std::vector<ElementPtr> children, Point position = {20, 20},
                            double width = 300, std::int64_t zIndex = 1) {
  return DiagramModel::create(position, zIndex, width, {.children = makeElementList(std::move(children))});
}

// A window filled by one child that takes the focus, as the main screen does,
// with `content` filling that child; shown and active.
inline QWidget* showScreen(QWidget& window, QSize size, QWidget* content) {
  window.resize(size);
  auto* screen = new QWidget(&window);
  screen->setFocusPolicy(Qt::StrongFocus);
  screen->setGeometry(window.rect());
  content->setParent(screen);
  content->setGeometry(screen->rect());
  window.show();
  window.activateWindow();
  return QTest::qWaitForWindowActive(&window) ? screen : nullptr;
}

// Synthetic input to a view; each step ends with a laid-out, painted frame and
// what waited for it.
struct ViewInput {
  QGraphicsView* view = nullptr;

  void settle() const {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::processEvents();
      BuildPhase::flush(view->scene());
      view->viewport()->repaint();
      QCoreApplication::processEvents();
    }
  }
  void clickViewport(QPoint at, Qt::MouseButton button = Qt::LeftButton) const {
    QTest::mouseClick(view->viewport(), button, {}, at);
    settle();
  }
  void type(const QString& text) const {
    QTest::keyClicks(view->viewport(), text);
    settle();
  }
  void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
    QTest::keyClick(view->viewport(), k, modifiers);
    settle();
  }
};

class SceneTest : public ::testing::Test, protected ViewInput {
 protected:
  void SetUp() override {
    view = new QGraphicsView(&scene);
    view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scene.setSceneRect(0, 0, 1000, 700);
    screen = showScreen(window, {1000, 700}, view);
    ASSERT_NE(screen, nullptr);
    subscription = canvas().listen([this](const CanvasStatePtr&, const CanvasStatePtr&) { sync(); });
  }
  void TearDown() override {
    subscription.cancel();
    lists.clear();
    QCoreApplication::processEvents();
  }

  CanvasNotifier& canvas() { return scope.read(canvasProvider); }
  UIStateNotifier& ui() { return scope.read(uiStateProvider); }
  ClipboardNotifier& clipboard() { return scope.read(clipboardProvider); }
  const UIState& uiState() { return *ui().state(); }
  DiagramPtr diagram(std::size_t index) { return canvas().state()->diagrams()->at(index); }
  ElementPtr element(std::size_t diagramIndex, std::size_t index) {
    return diagram(diagramIndex)->children()->at(index);
  }

  void load(std::vector<DiagramPtr> diagrams) {
    canvas().loadState(CanvasState::create(std::make_shared<const std::vector<DiagramPtr>>(std::move(diagrams))));
  }

  void sync() {
    std::map<std::string, std::unique_ptr<ElementListWidget>> previous;
    previous.swap(lists);
    for (const DiagramPtr& d : *canvas().state()->diagrams()) {
      auto& list = lists[d->id()];
      if (auto found = previous.find(d->id()); found != previous.end()) list = std::move(found->second);
      if (!list) {
        list = std::make_unique<ElementListWidget>(scope);
        scene.addItem(list.get());
      }
      list->setConfig({d->children(), d->id()});
      list->setPos(d->position().x, d->position().y);
      list->setZValue(static_cast<double>(d->zIndex()));
      list->setRootConstraints(BoxConstraints::tightForWidth(d->width()));
    }
    BuildPhase::flush(&scene);
  }

  ElementListWidget& list(std::size_t diagramIndex) { return *lists.at(diagram(diagramIndex)->id()); }
  ElementRendererState& blockView(std::size_t diagramIndex, int index) {
    return *list(diagramIndex).blockView(index);
  }
  ElementEditing& editing(std::size_t diagramIndex, int index) { return blockView(diagramIndex, index).editing(); }

  // A point of an item in viewport and in window coordinates.
  QPoint viewportPoint(const QGraphicsItem& item, QPointF local) {
    return view->mapFromScene(item.mapToScene(local));
  }
  QPoint windowPoint(const QGraphicsItem& item, QPointF local) {
    return view->viewport()->mapTo(&window, viewportPoint(item, local));
  }
  static QPointF nearTopLeft() { return {12, 8}; }

  void click(const QGraphicsItem& item, QPointF local, Qt::MouseButton button = Qt::LeftButton) {
    clickViewport(viewportPoint(item, local), button);
  }
  void clickAt(QPoint windowPos, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(window.windowHandle(), button, {}, windowPos);
    settle();
  }
  // Opens an edit with a mouse click on the block's top-left text.
  ElementEditing& openByMouse(std::size_t diagramIndex, int index) {
    ElementRendererState& view = blockView(diagramIndex, index);
    click(view, nearTopLeft());
    return view.editing();
  }
  ElementEditing& openByTouch(std::size_t diagramIndex, int index) {
    ElementEditing& e = editing(diagramIndex, index);
    PointerDetails touch;
    touch.kind = PointerKind::touch;
    ElementEditingProbe::tap(e, touch);
    settle();
    return e;
  }
  QString fieldText(ElementEditing& e) { return e.editor()->textField()->plainText(); }

  ProviderScope scope{fakePlatform()};
  QWidget window;
  QWidget* screen = nullptr;
  QGraphicsScene scene;
  std::map<std::string, std::unique_ptr<ElementListWidget>> lists;
  Subscription subscription;
};

}  // namespace korvi::testing
