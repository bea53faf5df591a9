#pragma once

// The editor as the engine hosts it: the application root inside a window of
// its own (so the window's overlay lies outside the theme scope), on a state
// scope with a preference store in a temporary folder.

#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

#include "app/korvi_app.h"
#include "platform/qt_platform.h"
#include "platform/settings_preference_store.h"
#include "platform/system_color_scheme.h"
#include "providers/theme_mode_provider.h"
#include "state/provider.h"

namespace korvi::testing {

struct HostedEditor {
  explicit HostedEditor(SystemColorScheme& system) {
    scope = std::make_unique<ProviderScope>(makeQtPlatform(
        &window, std::make_shared<SettingsPreferenceStore>(dir.filePath("prefs.ini"))));
    app = new KorviApp(*scope, system);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(app);
    window.resize(1200, 800);
  }
  ~HostedEditor() { delete app; }  // before the state holders it watches

  // Shows the window once the holder has read the (empty) store.
  bool show() {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return false;
    bool loaded = false;
    scope->read(themeModeProvider).load([&] { loaded = true; });
    return QTest::qWaitFor([&] { return loaded; });
  }

  QTemporaryDir dir;
  QWidget window;
  std::unique_ptr<ProviderScope> scope;
  KorviApp* app = nullptr;
};

}  // namespace korvi::testing
