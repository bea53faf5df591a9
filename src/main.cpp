// The editor module's entry point, the application root and the main screen.
#include "main.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QTranslator>
#include <QVBoxLayout>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <memory>

#include "korvi_module.h"
#include "platform/qt_platform.h"
#include "platform/settings_preference_store.h"
#include "platform/system_color_scheme.h"
#include "providers/editor_commands.h"
#include "providers/theme_mode_provider.h"
#include "services/export_service.h"
#include "state/provider.h"
#include "theme/app_theme_dark.h"
#include "toolkit/text.h"
#include "widgets/canvas/korvi_canvas.h"
#include "widgets/elements/drop_zone.h"
#include "widgets/sidebar/sidebar_widget.h"
#include "widgets/toolbar/toolbar_widget.h"
#include "widgets/tutorial/tutorial_keys.h"
#include "widgets/tutorial/tutorial_overlay.h"

namespace korvi {
namespace {

// Everything but the tour layer. The shortcuts sit here, so that a view nearer
// to the keyboard focus that handles a key keeps it.
class MainScreenContent : public QWidget {
 public:
  MainScreenContent(MainScreenState* screen) : QWidget(screen), screen_(screen) {
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // Key repeats fire again. Keypad and group-switch modifiers do not count.
    const Qt::KeyboardModifiers held =
        event->modifiers() &
        (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    if (held == Qt::ControlModifier && event->key() == Qt::Key_C) {
      screen_->handleCopy();
    } else if (held == Qt::ControlModifier && event->key() == Qt::Key_V) {
      screen_->handlePaste();
    } else if (held == Qt::NoModifier && event->key() == Qt::Key_Escape) {
      screen_->handleEscape();
    } else {
      QWidget::keyPressEvent(event);
      return;
    }
    event->accept();
  }

 private:
  MainScreenState* screen_;
};

// The palette's drag holds the mouse, so it reports to the canvas: moves while
// the pointer is over the canvas (for edge scrolling and the hovered drop zone),
// every release (so that edge scrolling stops), and the drop to the drop zone
// under the pointer.
PaletteDragTarget paletteDragRouter(KorviCanvasState* canvas) {
  struct Router {
    KorviCanvasState* canvas;
    DropZoneState* hovered = nullptr;

    // The zone under a global position that takes the drop, if the pointer is over the canvas.
    DropZoneState* zoneAt(QPoint global, QPoint* viewPosition = nullptr) const {
      const QPoint local = canvas->viewport()->mapFromGlobal(global);
      if (viewPosition) *viewPosition = local;
      if (!canvas->viewport()->rect().contains(local)) return nullptr;
      return DropZoneState::paletteTargetAt(*canvas->scene(), canvas->mapToScene(local));
    }
    // Lists rebuild while the drag runs; a zone that went is not told anything.
    void leaveHovered(DropZoneState* next) {
      if (hovered && hovered != next &&
          canvas->scene()->items().contains(static_cast<QGraphicsItem*>(hovered)))
        hovered->paletteDragLeave();
      hovered = next;
    }
  };
  auto router = std::make_shared<Router>(Router{canvas});
  PaletteDragTarget target;
  target.pointerMove = [router](QPoint global) {
    QPoint local;
    DropZoneState* zone = router->zoneAt(global, &local);
    router->leaveHovered(zone);
    if (zone) zone->paletteDragMove();
    if (router->canvas->viewport()->rect().contains(local))
      router->canvas->onPaletteDragMove(local);
  };
  target.pointerRelease = [router](QPoint) { router->canvas->onPaletteDragRelease(); };
  target.drop = [router](QPoint global, KorviElementType type) {
    DropZoneState* zone = router->zoneAt(global);
    router->leaveHovered(zone);
    router->hovered = nullptr;
    return zone && zone->paletteDrop(type);
  };
  return target;
}

}  // namespace

MainScreenState::MainScreenState(ProviderScope& scope, QWidget* parent)
    : QWidget(parent), scope_(scope) {
  content_ = new MainScreenContent(this);
  toolbar_ = new ToolbarWidget(scope_, transformation_, content_);
  sidebar_ = new SidebarWidget(scope_, false);
  sidebarKeyed_ = new KeyedView(TutorialKeys::sidebar(), sidebar_, content_);
  auto* canvas = new KorviCanvasState(scope_, KorviCanvas{&transformation_});
  canvas_ = canvas;
  canvasKeyed_ = new KeyedView(TutorialKeys::canvas(), canvas, content_);

  sidebar_->setDragTarget(paletteDragRouter(canvas));

  tourLayer_ = new TutorialOverlayState(scope_, this);
  tourLayer_->raise();
  buildContent();
}

MainScreenState::~MainScreenState() {
  // The views go before the transformation they were handed.
  delete tourLayer_;
  delete content_;
}

void MainScreenState::buildContent() {
  const int w = width();
  const int h = std::max(height(), kMinContentHeight);
  // Anchored at the top left; a lower screen clips the content instead of squeezing it.
  content_->setGeometry(0, 0, w, h);
  const int toolbarHeight = toolbar_->sizeHint().height();
  toolbar_->setGeometry(0, 0, w, toolbarHeight);
  const int top = toolbarHeight;
  const int rest = std::max(h - top, 0);
  if (w >= kWideLayoutMinWidth) {
    sidebar_->setCompact(false);
    const int columnWidth = SidebarWidget::kColumnWidth;
    sidebarKeyed_->setGeometry(0, top, columnWidth, rest);
    canvasKeyed_->setGeometry(columnWidth, top, std::max(w - columnWidth, 0), rest);
  } else {
    sidebar_->setCompact(true);
    const int stripHeight = std::min(SidebarWidget::kStripHeight, rest);
    sidebarKeyed_->setGeometry(0, top, w, stripHeight);
    canvasKeyed_->setGeometry(0, top + stripHeight, w, std::max(rest - stripHeight, 0));
  }
  tourLayer_->setGeometry(rect());
}

void MainScreenState::resizeEvent(QResizeEvent* event) {
  buildContent();
  QWidget::resizeEvent(event);
}

void MainScreenState::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  content_->setFocus(Qt::OtherFocusReason);
}

void MainScreenState::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), ThemeData::of(this).screenBackground);
}

void MainScreenState::handleCopy() { scope_.read(editorCommandsProvider).copyFocusedBlock(); }

void MainScreenState::handlePaste() {
  scope_.read(editorCommandsProvider).togglePasteModeIfBlockCopied();
}

void MainScreenState::handleEscape() { scope_.read(editorCommandsProvider).leavePasteMode(); }

KorviApp::KorviApp(ProviderScope& scope, SystemColorScheme& system, QWidget* parent)
    : ThemeScope(parent), scope_(scope), system_(system) {
  // The application's title; the window that hosts the editor keeps the runner's own.
  setWindowTitle(QString::fromLatin1(kTitle));
  setLocale(QLocale(QLocale::German, QLocale::Germany));
  themeMode_ = scope_.read(themeModeProvider).listen([this](ThemeMode, ThemeMode) {
    build(true);
  });
  connect(&system_, &SystemColorScheme::changed, this, [this] { build(true); });
  build(false);
  home_ = new MainScreenState(scope_, this);
}

KorviApp::~KorviApp() {
  themeMode_.cancel();
  delete home_;
}

void KorviApp::build(bool animate) {
  const ThemeMode mode = scope_.read(themeModeProvider).state();
  const bool dark = mode == ThemeMode::dark || (mode == ThemeMode::system && system_.isDark());
  setTheme(dark ? AppThemeDark::build() : ThemeData::light(), animate);
}

void KorviApp::resizeEvent(QResizeEvent* event) {
  if (home_) home_->setGeometry(rect());
  ThemeScope::resizeEvent(event);
}

namespace {

// What the module keeps for the run, owned by the engine's view: the state
// scope, the desktop's colour scheme and the German texts of Qt itself.
class ModuleRun : public QObject {
 public:
  ModuleRun(QWidget* root, const KorviModuleBinding& binding) : QObject(root) {
    translator_ = std::make_unique<QTranslator>();
    if (translator_->load(QLocale(QLocale::German), QStringLiteral("qtbase"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      QCoreApplication::installTranslator(translator_.get());
    system_.watchDesktopPortal();
    scope_ = std::make_unique<ProviderScope>(
        makeQtPlatform(root, std::make_shared<SettingsPreferenceStore>()));
    // The clipboard image goes through the engine's clipboard plug-in.
    ExportService::useEngine(binding);
    app_ = new KorviApp(*scope_, system_);
    auto* layout = root->layout() ? root->layout() : new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(app_);
  }

  ~ModuleRun() override {
    // The views go before the state holders they watch.
    delete app_.data();
    ExportService::setChannelSender({});
    scope_.reset();
    QCoreApplication::removeTranslator(translator_.get());
  }

 private:
  std::unique_ptr<QTranslator> translator_;
  SystemColorScheme system_;
  std::unique_ptr<ProviderScope> scope_;
  QPointer<KorviApp> app_;
};

}  // namespace
}  // namespace korvi

extern "C" KORVI_MODULE_EXPORT int korvi_module_main(const KorviModuleBinding* binding) {
  if (!binding || binding->size < offsetof(KorviModuleBinding, assets_path) + sizeof(void*) ||
      !binding->root_view)
    return 1;
  auto* root = static_cast<QWidget*>(binding->root_view);
  if (binding->assets_path &&
      !korvi::loadBundledFonts(QString::fromUtf8(binding->assets_path))) {
    std::fprintf(stderr, "Korvi-Designer: bundled fonts missing in %s\n", binding->assets_path);
  }
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  new korvi::ModuleRun(root, *binding);
  return 0;
}
