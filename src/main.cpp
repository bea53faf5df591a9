// The editor module's entry point: the engine hands over its root view.
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <QVBoxLayout>

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>

#include "app/close_guard.h"
#include "app/korvi_app.h"
#include "korvi_module.h"
#include "platform/qt_platform.h"
#include "platform/settings_preference_store.h"
#include "platform/system_color_scheme.h"
#include "services/export_service.h"
#include "state/provider.h"
#include "toolkit/text.h"
#include "widgets/toolbar/toolbar_widget.h"

namespace korvi {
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
    watchClosing(root, binding);
  }

  ~ModuleRun() override {
    // The views go before the state holders they watch.
    delete guard_.data();
    delete app_.data();
    ExportService::setChannelSender({});
    scope_.reset();
    QCoreApplication::removeTranslator(translator_.get());
  }

 private:
  // Engines before the closing fields leave every close to the runner.
  void watchClosing(QWidget* root, const KorviModuleBinding& binding) {
    if (binding.size < offsetof(KorviModuleBinding, close_window) + sizeof(binding.close_window) ||
        !binding.set_close_handler || !binding.close_window)
      return;
    QPointer<KorviApp> app = app_;
    guard_ = new CloseGuard(*scope_, root, [app](std::function<void(bool)> done) {
      auto* toolbar = app ? qobject_cast<ToolbarWidget*>(app->home()->toolbar()) : nullptr;
      if (!toolbar) return done(false);
      toolbar->saveJson(std::move(done));
    });
    closeWindow_ = binding.close_window;
    closing_ = binding.closing;
    binding.set_close_handler(binding.closing, &ModuleRun::onClose, this);
  }

  static bool onClose(void* self) {
    auto* run = static_cast<ModuleRun*>(self);
    if (!run->guard_) return true;
    return run->guard_->requestClose([run] { run->closeWindow_(run->closing_); });
  }

  QPointer<CloseGuard> guard_;
  void (*closeWindow_)(void*) = nullptr;
  void* closing_ = nullptr;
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
