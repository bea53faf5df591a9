#include "widgets/elements/element_context_menu.h"

#include "models/canvas_state.h"
#include "providers/clipboard_provider.h"
#include "theme/overlay_theme.h"

#include <algorithm>

namespace korvi {
namespace {

// The block of that id in the list, at any depth, or none.
ElementPtr findElement(const ElementList& list, const std::string& id) {
  if (!list) return nullptr;
  for (const ElementPtr& element : *list) {
    if (element->id() == id) return element;
    for (const ElementList* inner : {&element->children(), &element->trueBranch(), &element->falseBranch()}) {
      if (ElementPtr found = findElement(*inner, id)) return found;
    }
  }
  return nullptr;
}

}  // namespace

std::vector<MenuItem> ElementContextMenu::items() const {
  return {
      MenuItem{QStringLiteral("content_copy"), QStringLiteral("Kopieren"), onCopy, {}},
      MenuItem{QStringLiteral("content_cut"), QStringLiteral("Ausschneiden"), onCut, {}},
      MenuItem{QStringLiteral("content_paste"), QStringLiteral("Einfügen"), onPaste, {}},
      MenuItem::divider(),
      MenuItem{QStringLiteral("outlined:delete"), QStringLiteral("Löschen"), onDelete, kMenuRed},
  };
}

MenuStyle ElementContextMenu::styleFor(const ThemeData& theme) {
  MenuStyle style;
  style.background = theme.colorScheme.surface;
  style.onSurface = theme.colorScheme.onSurface;
  style.divider = theme.dividerColor;
  style.shadow = theme.colorScheme.shadow;
  style.disabled = theme.disabledColor;
  return style;
}

ContextMenuOverlay* ElementContextMenu::show(QWidget* anyWidget) const {
  return openThemedMenu(anyWidget, globalPosition, items(), &styleFor, onDismiss);
}

bool pasteLandsInCutBlock(const CanvasState& canvas, const ClipboardState& clipboard,
                          const InsertPosition& position) {
  if (!clipboard.isCut() || !clipboard.sourceDiagramId() || !clipboard.cutElementIds() ||
      !position.parentId || *clipboard.sourceDiagramId() != position.diagramId) {
    return false;
  }
  const auto& diagrams = *canvas.diagrams();
  const auto diagram = std::find_if(diagrams.begin(), diagrams.end(),
                                    [&](const DiagramPtr& d) { return d->id() == position.diagramId; });
  if (diagram == diagrams.end()) return false;
  for (const std::string& cutId : *clipboard.cutElementIds()) {
    const ElementPtr cut = findElement((*diagram)->children(), cutId);
    if (!cut) continue;
    if (cutId == *position.parentId) return true;
    for (const ElementList* inner : {&cut->children(), &cut->trueBranch(), &cut->falseBranch()}) {
      if (findElement(*inner, *position.parentId)) return true;
    }
  }
  return false;
}

}  // namespace korvi
