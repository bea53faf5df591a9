// The editor with a document nested as deep as documents may be: it shows,
// copies, pastes and saves, and the views' own walks over it fit a small stack.
#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include "app/korvi_app.h"
#include "core/deep_document.h"
#include "core/stack_probe.h"
#include "providers/editor_commands.h"
#include "services/json_service.h"
#include "services/layout_service.h"
#include "shell_fixture.h"
#include "widgets/elements/alternative_widget.h"
#include "widgets/elements/drop_zone.h"
#include "widgets/elements/element_text_metrics.h"

namespace korvi {
namespace {

using testing::deepDocument;

TEST(DeepDocument, TheEditorShowsCopiesPastesAndSavesIt) {
  // Deep enough that a copy of the chain pasted at its bottom passes the bound, with
  // room under the block limit for one more copy of the chain.
  constexpr int kLevels = kMaxElementDepth * 6 / 10;
  static_assert(kLevels < kMaxElements);
  const testing::DeepDocument doc(kLevels);
  auto scope = testing::makeScope();
  MainScreenState screen(*scope);
  screen.resize(1000, 700);
  screen.show();
  CanvasNotifier& canvas = scope->read(canvasProvider);
  UIStateNotifier& ui = scope->read(uiStateProvider);
  canvas.loadState(doc.state);
  const std::string diagramId = doc.diagram()->id();
  ui.selectDiagram(diagramId);
  QApplication::processEvents();
  EXPECT_FALSE(screen.grab().isNull());

  // Ctrl+C finds the deepest block, then copies the whole chain.
  const auto copyFocused = [&](const ElementPtr& element) {
    ui.setFocusedElement(element->id(), diagramId);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(screen.content(), &press);
    return scope->read(clipboardProvider).state()->cutElementIds()->front();
  };
  EXPECT_EQ(copyFocused(doc.deepest), doc.deepest->id());
  EXPECT_EQ(copyFocused(doc.top), doc.top->id());

  // At the bottom of the chain it would nest deeper: refused, paste mode stays on.
  ui.enterPasteMode();
  QApplication::processEvents();
  const auto before = canvas.state();
  scope->read(editorCommandsProvider).pasteBlock({diagramId, doc.deepestParentId, doc.deepestBranch, 0});
  EXPECT_EQ(canvas.state(), before);
  EXPECT_TRUE(ui.state()->isPasteMode());
  scope->read(editorCommandsProvider).pasteBlock({diagramId, std::nullopt, InsertBranch::root, 1});
  EXPECT_EQ(canvas.state()->diagrams()->front()->children()->size(), 2u);
  EXPECT_FALSE(ui.state()->isPasteMode());
  QApplication::processEvents();
  EXPECT_FALSE(screen.grab().isNull());

  const auto reopened = JsonService::decode(JsonService::encode(*canvas.state()));
  EXPECT_EQ(nestingDepth(reopened->diagrams()->front()->children()), kLevels);
}

TEST(DeepDocument, TheViewsWalksFitASmallStack) {
  const auto& doc = deepDocument();
  const ElementList& blocks = doc.diagram()->children();
  const std::pair<const char*, std::function<void()>> walks[] = {
      {"no-wrap width", [&] { (void)measureNoWrap(blocks, 1, 2); }},
      {"minimum width", [&] { (void)measureMinWidth(blocks, 1, 2); }},
      {"edited text", [&] { (void)substituteElementText(blocks, doc.deepest->id(), "neu"); }},
      {"height estimate", [&] { (void)LayoutService::estimateHeight(*doc.diagram()); }},
  };
  for (const auto& [name, walk] : walks) {
    SCOPED_TRACE(name);
    const std::size_t used = testing::stackBytesUsed(testing::kSmallStack, walk);
    RecordProperty(name, std::to_string(used));
    EXPECT_LE(used, testing::kStackBudget);
  }
}

}  // namespace
}  // namespace korvi
