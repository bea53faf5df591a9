#pragma once

// One list of blocks: a diagram's top-level list, a loop's body or a branch of
// an alternative. Stacks one element view per block at the list's width; while
// blocks can be inserted into the selected diagram it shows a drop zone before
// the first block and after every block; an empty list without zones shows a
// placeholder box.

#include "models/insert_position.h"
#include "models/korvi_element.h"
#include "state/state_notifier.h"
#include "toolkit/layout_item.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korvi {

class ProviderScope;
class UIState;
class ElementRendererState;
class DropZoneState;
class RenderStretchedColumn;

struct ElementListConfig {
  ElementList elements = {};
  std::string diagramId = {};
  std::optional<std::string> parentId = {};  // none: the diagram's top-level list
  InsertBranch branch = InsertBranch::root;
  int depth = 0;
  bool isBranchList = false;                 // a branch of an alternative
  std::function<void()> onZoneHover = {};    // handed to every drop zone of the list
  std::function<void()> onZoneLeave = {};
  double diagramWidth = 0;                   // the diagram's width, for a top-level list
};

class ElementListWidget : public LayoutItem {
 public:
  // The list reaches the state holders through `scope`, which must outlive it.
  explicit ElementListWidget(ProviderScope& scope, QGraphicsItem* parent = nullptr);
  ~ElementListWidget() override;

  // Builds the list again from `config` (named so as not to hide
  // QGraphicsItem::update). Existing child views are kept, paired by place and
  // kind, and only those whose input changed are laid out again.
  void setConfig(ElementListConfig config);
  const ElementListConfig& config() const { return config_; }
  ProviderScope& scope() const { return scope_; }

  // What the list shows, top to bottom.
  enum class EntryKind { block, zone, placeholder };
  struct Entry {
    EntryKind kind;
    LayoutItem* item;
  };
  const std::vector<Entry>& entries() const { return entries_; }
  bool showsZones() const { return showZones_; }
  // The element view of block `index`, or nullptr.
  ElementRendererState* blockView(int index) const;
  // The drop zone with insert index `index`, or nullptr.
  DropZoneState* zone(int index) const;

 protected:
  QSizeF performLayout(const BoxConstraints& constraints) override;
  double computeMinIntrinsicWidth(double height) const override;
  double computeMaxIntrinsicWidth(double height) const override;
  double computeMinIntrinsicHeight(double width) const override;
  double computeMaxIntrinsicHeight(double width) const override;
  // The entries for the config and the UI state (zones or not).
  void performBuild() override;

 private:
  // What the list's build reads of the UI state.
  struct UiInput {
    bool zones = false;
    bool pasteMode = false;  // only while it shows zones
    bool dragging = false;
    bool operator==(const UiInput&) const = default;
  };
  UiInput uiInputFor(const UIState& ui) const;
  bool stretchesLast() const;
  LayoutItem* makeEntry(EntryKind kind);
  void configureEntry(const Entry& entry, int slot);

  ProviderScope& scope_;
  ElementListConfig config_;
  bool configured_ = false;
  bool showZones_ = false;
  UiInput builtUi_;
  std::vector<Entry> entries_;
  // In a branch without zones the blocks sit in a column that stretches the
  // last one down to the branch's height.
  RenderStretchedColumn* column_ = nullptr;
  // Zones follow the UI state: paste mode, a palette drag and the selection.
  Subscription uiSubscription_;
};

}  // namespace korvi
