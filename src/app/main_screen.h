#pragma once

#include <QWidget>

#include "toolkit/transformation.h"

namespace korvi {

class ProviderScope;
class SidebarWidget;

// The main screen has no inputs; its state is the widget below.
struct MainScreen {};

// The editor's only screen: toolbar, palette and canvas laid out by width, the
// tour layer over everything, the shared pan-and-zoom transformation, and the
// Ctrl+C / Ctrl+V / Escape shortcuts.
class MainScreenState : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWideLayoutMinWidth = 600;
  static constexpr int kMinContentHeight = 56;

  explicit MainScreenState(ProviderScope& scope, QWidget* parent = nullptr);
  ~MainScreenState() override;

  Transformation& transformation() { return transformation_; }

  QWidget* content() const { return content_; }
  QWidget* toolbar() const { return toolbar_; }
  SidebarWidget* sidebar() const { return sidebar_; }
  QWidget* canvas() const { return canvas_; }
  QWidget* tourLayer() const { return tourLayer_; }

  void handleCopy();
  void handlePaste();
  void handleEscape();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void buildContent();

  ProviderScope& scope_;
  Transformation transformation_;
  QWidget* content_ = nullptr;
  QWidget* toolbar_ = nullptr;
  SidebarWidget* sidebar_ = nullptr;
  QWidget* sidebarKeyed_ = nullptr;
  QWidget* canvas_ = nullptr;
  QWidget* canvasKeyed_ = nullptr;
  QWidget* tourLayer_ = nullptr;
  bool shownOnce_ = false;
};

}  // namespace korvi
