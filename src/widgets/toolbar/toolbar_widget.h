#pragma once

// The strip across the top of the main screen: logo and title, then the
// controls that act on the whole document (tour, colour scheme, zoom, undo and
// redo, paste mode, open and save, clipboard, PNG and PDF export).
//
// It follows the window's logical width (thresholds 600, 750 and 1100), the
// document, the in-app clipboard and the UI state. The controls are
// right-aligned; when they do not fit they scroll sideways, starting at their
// right end so that the file buttons stay in view. Every action reads the state
// holders when it runs.

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

#include "state/state_notifier.h"

class QScrollArea;

namespace korvi {

class KorviLogo;
class ProviderScope;
class ThemeToggle;
class ToolbarButton;
class ToolbarIconButton;
class Transformation;
class ZoomIndicatorState;

class ToolbarWidget : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 56;
  static constexpr int kLogoMinWidth = 600;   // below: tour button instead of the logo
  static constexpr int kTitleMinWidth = 750;  // title, zoom box and two more dividers
  static constexpr int kLabelMinWidth = 1100;  // file buttons with their labels

  ToolbarWidget(ProviderScope& scope, Transformation& transformation, QWidget* parent = nullptr);
  ~ToolbarWidget() override;

  // The five actions of the file buttons. `done` tells whether the file was
  // written (not when the dialog was cancelled or writing failed).
  void openJson();
  void saveJson(std::function<void(bool written)> done = {});
  void copyToClipboard();
  void exportPng();
  void exportPdf();

  // The parts, for the tour and for tests.
  ToolbarIconButton* tourButton() const { return tour_; }
  KorviLogo* logo() const { return logo_; }
  QWidget* title() const { return title_; }
  ThemeToggle* themeToggle() const { return theme_; }
  ZoomIndicatorState* zoomIndicator() const { return zoom_; }
  ToolbarIconButton* undoButton() const { return undo_; }
  ToolbarIconButton* redoButton() const { return redo_; }
  ToolbarIconButton* pasteToggle() const { return paste_; }
  const std::array<ToolbarButton*, 5>& fileButtons() const { return files_; }
  // The dividers after the theme toggle, the zoom and the paste toggle.
  const std::array<QWidget*, 3>& dividers() const { return dividers_; }
  QScrollArea* controls() const { return scroll_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildControls();
  void watchWindow();
  void rebuild();
  // The selected diagram, or nullptr; shows the notice when none is selected.
  std::shared_ptr<const class DiagramModel> selectedForExport();

  ProviderScope& scope_;
  Transformation& transformation_;
  QPointer<QWidget> watchedWindow_;
  Subscription canvas_;
  Subscription clipboard_;
  Subscription ui_;

  KorviLogo* logo_ = nullptr;
  QWidget* titleGap_ = nullptr;
  QWidget* title_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  int scrolledFromRight_ = 0;
  ToolbarIconButton* tour_ = nullptr;
  ThemeToggle* theme_ = nullptr;
  ZoomIndicatorState* zoom_ = nullptr;
  ToolbarIconButton* undo_ = nullptr;
  ToolbarIconButton* redo_ = nullptr;
  ToolbarIconButton* paste_ = nullptr;
  std::array<ToolbarButton*, 5> files_{};
  std::array<QWidget*, 3> dividers_{};
};

}  // namespace korvi
