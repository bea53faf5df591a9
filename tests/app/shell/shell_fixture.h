#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <memory>

#include "models/korvi_element.h"
#include "providers/canvas_provider.h"
#include "providers/element_tree_ops.h"
#include "providers/clipboard_provider.h"
#include "providers/ui_state_provider.h"
#include "state/provider.h"
#include "toolkit/text.h"

namespace korvi::testing {

// A state scope with the block measurer and no window, store or event loop.
inline std::unique_ptr<ProviderScope> makeScope() {
  Platform platform;
  platform.measureWord = blockWordMeasurer();
  return std::make_unique<ProviderScope>(std::move(platform));
}

inline std::string firstDiagramId(ProviderScope& scope) {
  return scope.read(canvasProvider).state()->diagrams()->front()->id();
}

inline int blockCount(ProviderScope& scope) {
  int count = 0;
  for (const auto& diagram : *scope.read(canvasProvider).state()->diagrams())
    count += countAllElements(diagram->children());
  return count;
}

// Mouse input as the window system delivers it: moves carry the held buttons.
inline void sendMouse(QWidget* widget, QEvent::Type type, QPoint position,
                      Qt::MouseButton button = Qt::LeftButton) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
  QMouseEvent event(type, position, widget->mapTo(widget->window(), position),
                    widget->mapToGlobal(position), type == QEvent::MouseMove ? Qt::NoButton : button,
                    held, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

}  // namespace korvi::testing
