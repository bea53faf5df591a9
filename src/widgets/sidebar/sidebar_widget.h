#pragma once

// The block palette, the only source of new blocks: a 200 px column (heading,
// four tiles, the tour button, the version text) or, in narrow windows, a 52 px
// strip of icon tiles. Colours come from the theme.

#include <QAbstractButton>
#include <QWidget>

#include <vector>

#include "widgets/sidebar/sidebar_tile.h"

class QScrollArea;

namespace korvi {

class ProviderScope;

// The outlined button that starts the guided tour; always enabled.
class TutorialButton : public QAbstractButton {
  Q_OBJECT
 public:
  TutorialButton(ProviderScope& scope, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class SidebarWidget : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kColumnWidth = 200;
  static constexpr int kStripHeight = 52;

  SidebarWidget(ProviderScope& scope, bool compact, QWidget* parent = nullptr);

  bool compact() const { return compact_; }
  // Switches the form; the tiles are made anew for it.
  void setCompact(bool compact);
  // The receivers of the tiles' drags.
  void setDragTarget(PaletteDragTarget target) { target_ = std::move(target); }

  // The tiles in palette order.
  const std::vector<SidebarTileState*>& tiles() const { return tiles_; }
  // The tiles' kinds, labels and icons in palette order.
  static std::vector<SidebarTile> tileDescriptions(bool compact);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void build();
  QWidget* buildColumn();
  QWidget* buildCompact();
  void placeVersion();
  QRect contentRect() const;

  ProviderScope& scope_;
  bool compact_;
  PaletteDragTarget target_;
  QWidget* content_ = nullptr;
  QWidget* version_ = nullptr;
  std::vector<SidebarTileState*> tiles_;
};

}  // namespace korvi
