/*
 * Turns an ElementListConfig and the UI state into a stack of child views and lays them out. A
 * setConfig that changes the list's structure, or a UI change that alters what uiInputFor reads,
 * leads to performBuild. performBuild works out the entry order (zone, block, zone, … with zones;
 * blocks alone, or one placeholder, without), reuses the old child items by kind and deletes the
 * leftovers. It then hands each entry its part of the config through configureEntry. In a branch
 * list without zones the entries become children of a stretching column that does the layout;
 * otherwise the list stacks them itself at one width.
 */
#include "widgets/elements/element_list_widget.h"

#include "providers/ui_state_provider.h"
#include "widgets/elements/drop_zone.h"
#include "widgets/elements/element_renderer.h"
#include "widgets/elements/empty_list_placeholder.h"
#include "widgets/elements/stretched_column.h"

#include <algorithm>

namespace korvi {

ElementListWidget::ElementListWidget(ProviderScope& scope, QGraphicsItem* parent)
    : LayoutItem(parent), scope_(scope) {
  setNeverHitTarget(true);
  // Most UI changes (selection, editing) change nothing a list shows.
  uiSubscription_ = scope_.read(uiStateProvider).listen([this](const UIStatePtr&, const UIStatePtr& ui) {
    // Comparing only the UiInput of the last build means paste mode or a drag in another diagram
    // rebuilds nothing here; before the first setConfig there is nothing to build.
    if (configured_ && uiInputFor(*ui) != builtUi_) markNeedsBuild();
  });
}

ElementListWidget::~ElementListWidget() = default;

void ElementListWidget::setConfig(ElementListConfig config) {
  // ElementList values are compared as pointers, so a new list object counts as a change even when
  // it holds the same blocks; the hover callbacks and diagramWidth are left out and are handled
  // below without a rebuild.
  const bool same = configured_ && config.elements == config_.elements &&
                    config.diagramId == config_.diagramId && config.parentId == config_.parentId &&
                    config.branch == config_.branch && config.depth == config_.depth &&
                    config.isBranchList == config_.isBranchList;
  const bool newWidth = config.diagramWidth != config_.diagramWidth;
  config_ = std::move(config);
  configured_ = true;
  // A rebuild configures every entry, so the loop below only runs when the structure is unchanged.
  if (!same) {
    build();
    return;
  }
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    // The hover callbacks may be new objects; the blocks hear a new diagram width.
    const EntryKind kind = entries_[i].kind;
    // Zones hold the callbacks, so they are handed them again whenever zones show; of the fields
    // left out of the comparison, blocks read only diagramWidth.
    if ((kind == EntryKind::zone && showZones_) || (kind == EntryKind::block && newWidth)) {
      configureEntry(entries_[i], static_cast<int>(i));
    }
  }
}

bool ElementListWidget::stretchesLast() const {
  // An empty branch shows the placeholder, which fills the height by itself, so it needs no
  // column.
  return config_.isBranchList && !showZones_ && config_.elements && !config_.elements->empty();
}

LayoutItem* ElementListWidget::makeEntry(EntryKind kind) {
  switch (kind) {
    case EntryKind::block: return new ElementRendererState(scope_, this);
    case EntryKind::placeholder: return new EmptyListPlaceholder(this);
    case EntryKind::zone: return new DropZoneState(scope_, this);
  }
  return nullptr;
}

void ElementListWidget::configureEntry(const Entry& entry, int slot) {
  switch (entry.kind) {
    case EntryKind::block: {
      // With zones the slots run zone, block, zone, block, zone, so block i sits at slot 2i+1:
      // slot 3 gives index 1.
      const int index = showZones_ ? (slot - 1) / 2 : slot;
      static_cast<ElementRendererState*>(entry.item)
          ->setConfig({(*config_.elements)[static_cast<std::size_t>(index)], config_.diagramId,
                       config_.depth, config_.diagramWidth});
      break;
    }
    case EntryKind::placeholder:
      static_cast<EmptyListPlaceholder*>(entry.item)->setBranch(config_.isBranchList);
      break;
    case EntryKind::zone: {
      const UIStatePtr& ui = scope_.read(uiStateProvider).state();
      // The zone's insert index is slot/2: slot 0 inserts before block 0 and slot 4 after block 1
      // (index 2); an empty list's lone zone is slot 0, index 0.
      static_cast<DropZoneState*>(entry.item)
          ->setConfig({{config_.diagramId, config_.parentId, config_.branch, slot / 2},
                       ui->isPasteMode(),
                       ui->isDraggingFromSidebar(),
                       !config_.elements || config_.elements->empty(),
                       config_.onZoneHover,
                       config_.onZoneLeave});
      break;
    }
  }
}

ElementListWidget::UiInput ElementListWidget::uiInputFor(const UIState& ui) const {
  const bool zones = (ui.isPasteMode() || ui.isDraggingFromSidebar()) && ui.selectedDiagramId() &&
                     *ui.selectedDiagramId() == config_.diagramId;
  // The default keeps pasteMode and dragging false while no zones show, so changes to them alone
  // never differ from builtUi_.
  if (!zones) return {};
  return {true, ui.isPasteMode(), ui.isDraggingFromSidebar()};
}

void ElementListWidget::performBuild() {
  // Recorded before the entries are made, so the listener in the constructor compares against what
  // this build read.
  builtUi_ = uiInputFor(*scope_.read(uiStateProvider).state());
  showZones_ = builtUi_.zones;
  const std::size_t count = config_.elements ? config_.elements->size() : 0;
  // Views are paired with the places of their own kind in order, so element
  // views keep their state when zones come and go around them.
  std::vector<LayoutItem*> old[3];
  // The pools are indexed by the EntryKind value, and old items keep their order within each kind.
  for (const Entry& entry : entries_) old[static_cast<int>(entry.kind)].push_back(entry.item);
  std::size_t taken[3] = {0, 0, 0};
  const auto take = [&](EntryKind kind) {
    auto& pool = old[static_cast<int>(kind)];
    std::size_t& next = taken[static_cast<int>(kind)];
    // Takes the next unused old item of this kind, or a new one: when zones turn on over 2 blocks,
    // both block views are reused and three zones are made new.
    return Entry{kind, next < pool.size() ? pool[next++] : makeEntry(kind)};
  };
  std::vector<Entry> next;
  // The exact count: 2n+1 with zones, n without, and 1 for an empty list.
  next.reserve(showZones_ ? 2 * count + 1 : std::max<std::size_t>(count, 1));
  if (count == 0) {
    next.push_back(take(showZones_ ? EntryKind::zone : EntryKind::placeholder));
  } else {
    if (showZones_) next.push_back(take(EntryKind::zone));
    for (std::size_t i = 0; i < count; ++i) {
      next.push_back(take(EntryKind::block));
      if (showZones_) next.push_back(take(EntryKind::zone));
    }
  }
  for (int kind = 0; kind < 3; ++kind) {
    // Deleting an item also deletes its child items, as QGraphicsItem does.
    for (std::size_t i = taken[kind]; i < old[kind].size(); ++i) delete old[kind][i];
  }
  // The size test comes first, so std::equal never reads past the end of entries_.
  const bool structureChanged =
      next.size() != entries_.size() ||
      !std::equal(next.begin(), next.end(), entries_.begin(),
                  [](const Entry& a, const Entry& b) { return a.item == b.item; });
  entries_ = std::move(next);

  // Blocks of a branch without zones live in a stretching column.
  const bool stretch = stretchesLast();
  if (stretch && !column_) {
    column_ = new RenderStretchedColumn(this);
    markNeedsLayout();
  }
  if (stretch) {
    std::vector<LayoutItem*> items;
    items.reserve(entries_.size());
    for (const Entry& entry : entries_) items.push_back(entry.item);
    column_->setChildren(std::move(items));
  } else {
    for (const Entry& entry : entries_) {
      // Entries may still be children of the column; moving them back to this list first means
      // deleting the column does not delete them with it.
      if (entry.item->parentItem() != this) entry.item->setParentItem(this);
    }
    if (column_) {
      column_->setChildren({});
      delete column_;
      column_ = nullptr;
      markNeedsLayout();
    }
  }
  if (structureChanged) {
    // Keep the painting order the order of the places.
    for (std::size_t i = 1; i < entries_.size(); ++i) entries_[i - 1].item->stackBefore(entries_[i].item);
    markNeedsLayout();
  }
  // Every entry is configured after a build, reused or not, since a reused item may now stand at
  // another slot.
  for (std::size_t i = 0; i < entries_.size(); ++i) configureEntry(entries_[i], static_cast<int>(i));
}

// index counts blocks only, skipping zones and the placeholder; a negative or too large index
// returns nullptr.
ElementRendererState* ElementListWidget::blockView(int index) const {
  int seen = 0;
  for (const Entry& entry : entries_) {
    if (entry.kind != EntryKind::block) continue;
    if (seen++ == index) return static_cast<ElementRendererState*>(entry.item);
  }
  return nullptr;
}

// With zones showing, zone(i) is the entry at slot 2i, whose insert index is i.
DropZoneState* ElementListWidget::zone(int index) const {
  int seen = 0;
  for (const Entry& entry : entries_) {
    if (entry.kind != EntryKind::zone) continue;
    if (seen++ == index) return static_cast<DropZoneState*>(entry.item);
  }
  return nullptr;
}

QSizeF ElementListWidget::performLayout(const BoxConstraints& constraints) {
  // For an unbounded width the list takes its widest child's max intrinsic width, clamped to the
  // constraints.
  const double width = constraints.hasBoundedWidth() ? constraints.maxWidth
                                                      : constraints.constrainWidth(maxIntrinsicWidth(kInfinity));
  if (column_) {
    column_->setPos(0, 0);
    // The column gets a tight width but the list's own height range, so it can stretch its last
    // block to the branch's height.
    return column_->layout(BoxConstraints{width, width, constraints.minHeight, constraints.maxHeight});
  }
  if (entries_.size() == 1 && entries_[0].kind == EntryKind::placeholder) {
    // The placeholder box fills the height a branch is given.
    entries_[0].item->setPos(0, 0);
    return entries_[0].item->layout({width, width, constraints.minHeight, constraints.maxHeight});
  }
  double y = 0.0;
  for (const Entry& entry : entries_) {
    // Each child gets exactly the list's width and picks its own height; the list is as tall as
    // the sum.
    const QSizeF size = entry.item->layout(BoxConstraints::tightForWidth(width));
    entry.item->setPos(0, y);
    y += size.height();
  }
  return {width, y};
}

// Across the four intrinsic sizes, widths take the widest entry and heights add up, matching how
// performLayout stacks the entries.
double ElementListWidget::computeMinIntrinsicWidth(double height) const {
  if (column_) return column_->minIntrinsicWidth(height);
  double width = 0.0;
  for (const Entry& entry : entries_) width = std::max(width, entry.item->minIntrinsicWidth(height));
  return width;
}

double ElementListWidget::computeMaxIntrinsicWidth(double height) const {
  if (column_) return column_->maxIntrinsicWidth(height);
  double width = 0.0;
  for (const Entry& entry : entries_) width = std::max(width, entry.item->maxIntrinsicWidth(height));
  return width;
}

double ElementListWidget::computeMinIntrinsicHeight(double width) const {
  if (column_) return column_->minIntrinsicHeight(width);
  double height = 0.0;
  for (const Entry& entry : entries_) height += entry.item->minIntrinsicHeight(width);
  return height;
}

double ElementListWidget::computeMaxIntrinsicHeight(double width) const {
  if (column_) return column_->maxIntrinsicHeight(width);
  double height = 0.0;
  for (const Entry& entry : entries_) height += entry.item->maxIntrinsicHeight(width);
  return height;
}

}  // namespace korvi
