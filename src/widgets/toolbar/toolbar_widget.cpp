/*
 * Builds the top bar and keeps it in step with the window width and the state holders. The
 * constructor lays out logo, title and a sideways scroll area holding the controls. It subscribes
 * to the canvas, clipboard and UI state, and it watches the top-level window's resizes through an
 * event filter. Each of these triggers rebuild, which only changes visibility, enabled state and
 * label mode of widgets created once. The file actions read the holders when invoked; their
 * callbacks check a QPointer first, so a toolbar destroyed in the meantime is left alone.
 */
#include "widgets/toolbar/toolbar_widget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "models/lookup.h"
#include "providers/canvas_provider.h"
#include "providers/clipboard_provider.h"
#include "providers/editor_commands.h"
#include "providers/saved_document_provider.h"
#include "providers/tutorial_provider.h"
#include "providers/ui_state_provider.h"
#include "services/export_service.h"
#include "services/json_service.h"
#include "state/provider.h"
#include "theme/block_palette.h"
#include "theme/overlay_theme.h"
#include "theme/theme_data.h"
#include "toolkit/text.h"
#include "widgets/toolbar/korvi_logo.h"
#include "widgets/toolbar/theme_toggle.h"
#include "widgets/toolbar/toolbar_button.h"
#include "widgets/toolbar/zoom_indicator.h"
#include "widgets/tutorial/tutorial_keys.h"

namespace korvi {
namespace {

constexpr double kLogoEdge = 30;
constexpr QRgb kPasteBlue = kAccentBlue;

const QString kNoSelection = QStringLiteral("Kein Struktogramm für den Export ausgewählt.");
const QString kCopied = QStringLiteral("In Zwischenablage kopiert.");
const QString kCopyFailed = QStringLiteral("Fehler beim Kopieren.");

// A fixed-width spacer, 1 px high, that only adds horizontal distance to a layout.
QWidget* gap(int width, QWidget* parent) {
  auto* spacer = new QWidget(parent);
  spacer->setFixedSize(width, 1);
  return spacer;
}

// A short vertical line, 16 wide, 12 clear of the row's top and bottom.
class Divider : public QWidget {
 public:
  explicit Divider(QWidget* parent) : QWidget(parent) {
    setFixedSize(16, ToolbarWidget::kHeight);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // A 1 px line at x 7.5 in the 16 px cell, running from y 12 to height − 12, which is 32 px at
    // the 56 px height.
    QPainter(this).fillRect(QRectF(7.5, 12, 1, height() - 24), ThemeData::of(this).dividerColor);
  }
};

class TitleText : public QWidget {
 public:
  explicit TitleText(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  QSize sizeHint() const override {
    // The text is laid out anew for every size query and paint; the style and string are fixed, so
    // both always agree.
    const LaidOutText text = layout();
    return {static_cast<int>(std::ceil(text.width())), static_cast<int>(std::ceil(text.height()))};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    layout().paint(&painter, QPointF(), ThemeData::of(this).colorScheme.onSurface);
  }

 private:
  static LaidOutText layout() {
    TextStyle style;
    style.pixelSize = 16;
    style.weight = 700;
    return LaidOutText(QStringLiteral("Korvi-Designer"), style);
  }
};

// Sideways only; the wheel's vertical turns scroll it too.
class ControlScroll : public QScrollArea {
 public:
  explicit ControlScroll(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
  }

 protected:
  void wheelEvent(QWheelEvent* event) override {
    const QPoint delta = event->angleDelta();
    // Horizontal wheel movement wins; otherwise the vertical movement drives the horizontal bar.
    // Example: one upward notch of 120 moves the bar 60 px toward the start.
    const int step = delta.x() != 0 ? delta.x() : delta.y();
    QScrollBar* bar = horizontalScrollBar();
    bar->setValue(bar->value() - step / 2);
    // Accepting keeps the wheel event from reaching the parent.
    event->accept();
  }
};

// Wraps widgets in one margin-free, gap-free horizontal group. The layout adopts the widgets as
// children of the group, so callers may pass them without a parent.
QWidget* row(QWidget* parent, std::initializer_list<QWidget*> widgets) {
  auto* group = new QWidget(parent);
  auto* layout = new QHBoxLayout(group);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (QWidget* widget : widgets) layout->addWidget(widget, 0, Qt::AlignVCenter);
  return group;
}

}  // namespace

ToolbarWidget::ToolbarWidget(ProviderScope& scope, Transformation& transformation,
                             QWidget* parent)
    : QWidget(parent), scope_(scope), transformation_(transformation) {
  setObjectName(QStringLiteral("toolbar"));
  setFixedHeight(kHeight);
  // The document the editor starts with counts as saved.
  scope_.read(savedDocumentProvider);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(gap(8, this));
  logo_ = new KorviLogo(kLogoEdge, this);
  layout->addWidget(logo_, 0, Qt::AlignVCenter);
  titleGap_ = gap(10, this);
  layout->addWidget(titleGap_);
  title_ = new TitleText(this);
  layout->addWidget(title_, 0, Qt::AlignVCenter);

  scroll_ = new ControlScroll(this);
  scroll_->setWidget(buildControls());
  // QScrollArea fills its widget with the window colour; the toolbar's surface
  // shows through instead.
  scroll_->widget()->setAutoFillBackground(false);
  // Stretch 1 gives the scroll area all the width left after logo and title. The stretch at the
  // front of the controls pushes them to its right edge.
  layout->addWidget(scroll_, 1);
  // Keeps its distance from the right end, so it starts there and stays there.
  QScrollBar* bar = scroll_->horizontalScrollBar();
  // Example: max 300 at 40 px from the right gives value 260; if max shrinks to 20, the value is
  // clamped to 0.
  connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int max) {
    bar->setValue(std::max(0, max - scrolledFromRight_));
  });
  // Every value change recomputes the distance, so it follows the user's scrolling as well as
  // programmatic changes.
  connect(bar, &QScrollBar::valueChanged, this,
          [this, bar](int value) { scrolledFromRight_ = bar->maximum() - value; });

  // The generic lambda ignores whatever arguments each holder passes; any change redoes the whole
  // rebuild.
  const auto watch = [this](auto&&...) { rebuild(); };
  canvas_ = scope_.read(canvasProvider).listen(watch);
  clipboard_ = scope_.read(clipboardProvider).listen(watch);
  ui_ = scope_.read(uiStateProvider).listen(watch);
  // Before the toolbar sits in a window, window() is the toolbar itself; showEvent and
  // ParentChange repeat the watch later.
  watchWindow();
  rebuild();
}

ToolbarWidget::~ToolbarWidget() {
  // The window may outlive the toolbar, so the filter is removed here. The QPointer is null when
  // the window is already gone.
  if (watchedWindow_) watchedWindow_->removeEventFilter(this);
}

QWidget* ToolbarWidget::buildControls() {
  // Created without a parent; setWidget on the scroll area takes ownership of it.
  auto* controls = new QWidget;
  controls->setAutoFillBackground(false);
  auto* layout = new QHBoxLayout(controls);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addStretch(1);

  tour_ = new ToolbarIconButton(QStringLiteral("help_outline"), QStringLiteral("Tutorial"),
                                controls);
  connect(tour_, &QAbstractButton::clicked, this, [this] { scope_.read(tutorialProvider).start(); });
  theme_ = new ThemeToggle(scope_, controls);
  for (auto& divider : dividers_) divider = new Divider(controls);

  zoom_ = new ZoomIndicatorState(ZoomIndicator{transformation_});
  auto* zoomArea = new KeyedView(TutorialKeys::zoom(), zoom_, controls);

  // Undo and redo get no parent here; row() adopts them into its group.
  undo_ = new ToolbarIconButton(QStringLiteral("undo"), QStringLiteral("Rückgängig"));
  redo_ = new ToolbarIconButton(QStringLiteral("redo"), QStringLiteral("Wiederholen"));
  connect(undo_, &QAbstractButton::clicked, this, [this] { scope_.read(editorCommandsProvider).undo(); });
  connect(redo_, &QAbstractButton::clicked, this, [this] { scope_.read(editorCommandsProvider).redo(); });
  auto* undoRedoArea = new KeyedView(TutorialKeys::undoRedo(), row(nullptr, {undo_, redo_}),
                                     controls);

  paste_ = new ToolbarIconButton(QStringLiteral("content_paste"), QStringLiteral("Einfügen"),
                                 controls);
  // The blue shows only while the toggle is enabled, as iconColor() falls back otherwise.
  paste_->setIconColor(QColor::fromRgba(kPasteBlue));
  connect(paste_, &QAbstractButton::clicked, this,
          [this] { scope_.read(editorCommandsProvider).togglePasteMode(); });

  // The row below names these five by index 0 to 4, and fileButtons() hands out the same order.
  files_ = {
      new ToolbarButton(QStringLiteral("outlined:folder_open"), QStringLiteral("Öffnen"),
                        [this] { openJson(); }),
      new ToolbarButton(QStringLiteral("outlined:save"), QStringLiteral("Speichern (JSON)"),
                        [this] { saveJson(); }),
      new ToolbarButton(QStringLiteral("content_copy"), QStringLiteral("Zwischenablage"),
                        [this] { copyToClipboard(); }),
      new ToolbarButton(QStringLiteral("outlined:image"), QStringLiteral("Export PNG"),
                        [this] { exportPng(); }),
      new ToolbarButton(QStringLiteral("outlined:picture_as_pdf"), QStringLiteral("Export PDF"),
                        [this] { exportPdf(); }),
  };
  auto* fileArea = new KeyedView(
      TutorialKeys::fileActions(),
      row(nullptr, {files_[0], files_[1], files_[2], files_[3], files_[4]}), controls);

  // The visual order from left to right, after the leading stretch.
  for (QWidget* widget : std::initializer_list<QWidget*>{
           tour_, theme_, dividers_[0], zoomArea, dividers_[1], undoRedoArea, paste_,
           dividers_[2], fileArea})
    layout->addWidget(widget, 0, Qt::AlignVCenter);
  return controls;
}

// Width 800 is only a hint; the Expanding policy lets the layout give any width, while the height
// stays fixed.
QSize ToolbarWidget::sizeHint() const { return {800, kHeight}; }

void ToolbarWidget::watchWindow() {
  QWidget* current = window();
  if (current == watchedWindow_) return;
  if (watchedWindow_) watchedWindow_->removeEventFilter(this);
  watchedWindow_ = current;
  // No filter is put on the toolbar itself, since its own resizes say nothing of the window width.
  if (current != this) current->installEventFilter(this);
}

void ToolbarWidget::rebuild() {
  // The thresholds use the top-level window's width, not the toolbar's. Example at 700 px: the
  // logo shows and the tour button is hidden; the title, zoom box and the second and third
  // dividers are hidden; file buttons are icon-only. The first divider is never hidden here.
  const int w = window()->width();
  tour_->setVisible(w < kLogoMinWidth);
  logo_->setVisible(w >= kLogoMinWidth);
  titleGap_->setVisible(w >= kTitleMinWidth);
  title_->setVisible(w >= kTitleMinWidth);
  // setBoxShown also disables the indicator, so a hidden box takes no clicks.
  zoom_->setBoxShown(w >= kTitleMinWidth);
  dividers_[1]->setVisible(w >= kTitleMinWidth);
  dividers_[2]->setVisible(w >= kTitleMinWidth);

  const CanvasNotifier& canvas = scope_.read(canvasProvider);
  undo_->setEnabled(canvas.canUndo());
  redo_->setEnabled(canvas.canRedo());
  // The paste toggle appears only while the in-app clipboard holds an element.
  paste_->setVisible(scope_.read(clipboardProvider).state()->hasElement());
  // setShowLabel returns early when nothing changes, so frequent resize rebuilds leave unchanged
  // buttons alone.
  for (ToolbarButton* button : files_) button->setShowLabel(w >= kLabelMinWidth);
}

void ToolbarWidget::showEvent(QShowEvent* event) {
  // The filter sees only the window it was installed on, so a move into another window is caught
  // here and by ParentChange.
  watchWindow();
  rebuild();
  QWidget::showEvent(event);
}

bool ToolbarWidget::event(QEvent* event) {
  if (event->type() == QEvent::ParentChange) {
    watchWindow();
    rebuild();
  }
  return QWidget::event(event);
}

bool ToolbarWidget::eventFilter(QObject* watched, QEvent* event) {
  // Only resizes of the watched window rebuild. The event is passed on to the base class.
  if (watched == watchedWindow_ && event->type() == QEvent::Resize) rebuild();
  return QWidget::eventFilter(watched, event);
}

void ToolbarWidget::paintEvent(QPaintEvent*) {
  const ThemeData& theme = ThemeData::of(this);
  QPainter painter(this);
  // Surface fill, then a 1 px divider line along the bottom edge.
  painter.fillRect(rect(), theme.colorScheme.surface);
  painter.fillRect(QRect(0, height() - 1, width(), 1), theme.dividerColor);
}

DiagramPtr ToolbarWidget::selectedForExport() {
  // The selection is read at call time. Without one, the notice is shown here, so callers only
  // check for null.
  const std::optional<std::string> id = scope_.read(uiStateProvider).state()->selectedDiagramId();
  if (!id) {
    showThemedNotice(this, kNoSelection);
    return nullptr;
  }
  return findDiagram(scope_.read(canvasProvider).state()->diagrams(), *id);
}

void ToolbarWidget::openJson() {
  // The callback checks this QPointer, so a toolbar destroyed meanwhile is skipped; a null state
  // does nothing either.
  QPointer<ToolbarWidget> self(this);
  JsonService::importFromFile([self](CanvasStatePtr state) {
    if (!self || !state) return;
    self->scope_.read(editorCommandsProvider).openDocument(state);
    // The state read back from the holder after opening is recorded as saved, so the opened
    // document starts unmodified.
    self->scope_.read(savedDocumentProvider).markSaved(self->scope_.read(canvasProvider).state());
  });
}

void ToolbarWidget::saveJson(std::function<void(bool written)> done) {
  // The file holds the document as it is now, also when it changes while the
  // dialog is open.
  CanvasStatePtr state = scope_.read(canvasProvider).state();
  QPointer<ToolbarWidget> self(this);
  JsonService::exportToFile(state, [self, state, done = std::move(done)](bool written) {
    // Marks the captured snapshot, not the current state, so edits made during the dialog still
    // count as unsaved. done runs even when the toolbar is gone.
    if (written && self) self->scope_.read(savedDocumentProvider).markSaved(state);
    if (done) done(written);
  });
}

void ToolbarWidget::copyToClipboard() {
  const DiagramPtr diagram = selectedForExport();
  if (!diagram) return;
  QPointer<ToolbarWidget> self(this);
  ExportService::copyDiagramToClipboard(diagram, [self](ClipboardCopy result) {
    if (!self || result == ClipboardCopy::failed) return;
    showThemedNotice(self, result == ClipboardCopy::copied ? kCopied : kCopyFailed);
  });
}

void ToolbarWidget::exportPng() {
  // Does nothing when no diagram is selected; the notice has already been shown.
  if (const DiagramPtr diagram = selectedForExport()) ExportService::exportDiagramAsPng(diagram);
}

void ToolbarWidget::exportPdf() {
  // PDF export ignores the selection and takes every diagram, copying the list's pointers into a
  // vector in canvas order.
  const DiagramList& diagrams = scope_.read(canvasProvider).state()->diagrams();
  ExportService::exportAllAsPdf(std::vector<DiagramPtr>(diagrams->begin(), diagrams->end()));
}

}  // namespace korvi
