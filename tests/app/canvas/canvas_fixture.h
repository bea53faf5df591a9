#pragma once

// A real canvas on real state holders, shown offscreen at 1000 × 600, with
// helpers for synthetic pointer input and for running after-frame callbacks.

#include "providers/canvas_provider.h"
#include "providers/clipboard_provider.h"
#include "providers/ui_state_provider.h"
#include "state/provider.h"
#include "toolkit/layout_item.h"
#include "toolkit/text.h"
#include "toolkit/transformation.h"
#include "toolkit/build_phase.h"
#include "widgets/canvas/korvi_canvas.h"
#include "widgets/diagram/diagram_widget.h"
#include "toolkit/context_menu.h"
#include "view_test_support.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace korvi::testing {

// Rows of the canvas menu and of the diagram menu, by their labels.
inline const QString kNewDiagram = QStringLiteral("Neues Struktogramm");
inline const QString kPaste = QStringLiteral("Einfügen");
inline const QString kDeleteAll = QStringLiteral("Alles löschen");
inline const QString kRename = QStringLiteral("Umbenennen");
inline const QString kCopy = QStringLiteral("Kopieren");
inline const QString kDelete = QStringLiteral("Löschen");

class CanvasFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas = std::make_unique<KorviCanvasState>(scope, KorviCanvas{&transformation});
    canvas->resize(1000, 600);
    canvas->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(canvas.get()));
    settle();
  }
  void TearDown() override {
    canvas.reset();
    QCoreApplication::processEvents();
  }

  CanvasNotifier& document() { return scope.read(canvasProvider); }
  UIStateNotifier& ui() { return scope.read(uiStateProvider); }
  ClipboardNotifier& clipboard() { return scope.read(clipboardProvider); }
  const std::vector<DiagramPtr>& diagrams() { return *document().state()->diagrams(); }
  QWidget* viewport() { return canvas->viewport(); }

  // Lays out, paints one frame and runs what waited for it.
  void settle() {
    canvas->flush();
    viewport()->repaint();
    QCoreApplication::processEvents();
    canvas->flush();
  }

  void send(QWidget* widget, QEvent::Type type, QPointF position, Qt::MouseButton button,
            Qt::MouseButtons buttons) {
    QMouseEvent event(type, position, widget->mapToGlobal(position), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  }
  void press(QPointF at, Qt::MouseButton button = Qt::LeftButton) {
    send(viewport(), QEvent::MouseButtonPress, at, button, button);
  }
  void moveTo(QPointF at, Qt::MouseButtons buttons = Qt::LeftButton) {
    send(viewport(), QEvent::MouseMove, at, Qt::NoButton, buttons);
  }
  void release(QPointF at, Qt::MouseButton button = Qt::LeftButton) {
    send(viewport(), QEvent::MouseButtonRelease, at, button, Qt::NoButton);
  }
  void click(QPointF at, Qt::MouseButton button = Qt::LeftButton) {
    press(at, button);
    release(at, button);
  }
  // A drag in small steps, so that every step passes through the recognisers.
  void drag(QPointF from, QPointF to, int steps = 10) {
    press(from);
    for (int i = 1; i <= steps; ++i) moveTo(from + (to - from) * (double(i) / steps));
    release(to);
  }

  // The view position of a canvas point.
  QPointF viewPoint(QPointF canvasPoint) { return transformation.toView(canvasPoint); }

  // The topmost open menu, or nullptr.
  ContextMenuOverlay* openMenu() {
    ContextMenuOverlay* found = nullptr;
    for (auto* menu : canvas->window()->findChildren<ContextMenuOverlay*>()) {
      if (menu->isOpen()) found = menu;
    }
    return found;
  }
  // A primary tap on row `row` of the menu (dividers count).
  void choose(ContextMenuOverlay* menu, const QString& label) {
    ASSERT_NE(menu, nullptr);
    const int row = menu->rowOf(label);
    ASSERT_GE(row, 0) << label.toStdString();
    const QPointF centre = menu->mapFrom(canvas->window(), menu->rowRect(row).center().toPoint());
    send(menu, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
    send(menu, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
    QCoreApplication::processEvents();
  }

  // A document of n empty diagrams side by side, loaded as a file would be.
  void loadDiagrams(int n, std::int64_t zIndex = 1) {
    loadDiagrams(std::vector<std::int64_t>(static_cast<std::size_t>(n), zIndex));
  }
  void loadDiagrams(const std::vector<std::int64_t>& zIndices) {
    std::vector<DiagramPtr> list;
    for (std::size_t i = 0; i < zIndices.size(); ++i) {
      list.push_back(DiagramModel::create({40.0 + 450 * double(i), 40}, zIndices[i], 400,
                                          {.title = "D" + std::to_string(i)}));
    }
    document().loadState(CanvasState::create(makeDiagramList(std::move(list))));
    settle();
  }

  ProviderScope scope{fakePlatform(1.0, 1600)};
  Transformation transformation;
  std::unique_ptr<KorviCanvasState> canvas;
};

}  // namespace korvi::testing
