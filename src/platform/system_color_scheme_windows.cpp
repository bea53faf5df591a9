// The current user's app theme setting from the registry. Windows announces a
// change with WM_SETTINGCHANGE "ImmersiveColorSet" to top-level windows; the
// engine hands that message on to the view's window, where this filter sees it.
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <windows.h>

#include <cwchar>

#include "platform/system_color_scheme.h"

namespace korvi {
namespace {

std::optional<uint32_t> readAppsUseLightTheme() {
  DWORD value = 0;
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER,
                   L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                   L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return static_cast<uint32_t>(value);
}

// lParam may be null for WM_SETTINGCHANGE, so it is checked before being read as a wide string and
// compared with "ImmersiveColorSet".
bool isColorSetChange(const MSG& message) {
  return message.message == WM_SETTINGCHANGE && message.lParam &&
         std::wcscmp(reinterpret_cast<const wchar_t*>(message.lParam), L"ImmersiveColorSet") == 0;
}

}  // namespace

// Installs itself as the application's native event filter for as long as it lives; the destructor
// removes it only while the application still exists.
struct SystemColorScheme::Watch : QAbstractNativeEventFilter {
  explicit Watch(SystemColorScheme& scheme) : scheme(scheme) {
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  ~Watch() override {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
  }
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type == "windows_generic_MSG" && isColorSetChange(*static_cast<const MSG*>(message)))
      scheme.setAppsUseLightTheme(readAppsUseLightTheme());
    // Returns false so the message still reaches Qt; only windows_generic_MSG payloads are cast to
    // MSG.
    return false;
  }
  SystemColorScheme& scheme;
};

SystemColorScheme::SystemColorScheme(QObject* parent) : QObject(parent) {}

SystemColorScheme::~SystemColorScheme() = default;

void SystemColorScheme::watchDesktopPortal() {
  // Needs a running application to install the filter, and a second call keeps the first watch.
  if (watch_ || !QCoreApplication::instance()) return;
  watch_ = std::make_unique<Watch>(*this);
  // The setting is read once right away, so the first state does not wait for a change message.
  setAppsUseLightTheme(readAppsUseLightTheme());
}

void SystemColorScheme::setPortalValue(const QVariant& value) {
  bool ok = false;
  // Only a value that converts to the unsigned integer 1 sets dark; anything else, including a
  // failed conversion, passes false to setDark.
  const uint scheme = value.toUInt(&ok);
  setDark(ok && scheme == 1);
}

}  // namespace korvi
