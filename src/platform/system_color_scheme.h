#pragma once

// Whether the desktop asks for dark colours, read once at start and followed.
// Linux: the XDG desktop portal's "org.freedesktop.appearance" "color-scheme"
// setting (1 = prefer dark), through its SettingChanged signal; without a portal
// that answers, the system counts as light. Windows: the DWORD
// "AppsUseLightTheme" of the current user's Personalize key (0 = dark), read
// again when the system announces "ImmersiveColorSet" with WM_SETTINGCHANGE.

#include <QObject>
#include <QVariant>
#if !defined(_WIN32)
#  include <QDBusConnection>
#endif

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace korvi {

class SystemColorScheme : public QObject {
  Q_OBJECT
 public:
  // How long the start waits for the portal's first answer.
  static constexpr std::chrono::milliseconds kFirstReadBound{100};

  explicit SystemColorScheme(QObject* parent = nullptr);
  ~SystemColorScheme() override;

  bool isDark() const { return dark_; }

#if defined(_WIN32)
  // Reads the registry value and follows its change notices.
  void watchDesktopPortal();
#else
  // Subscribes to changes, then reads the setting: waits up to kFirstReadBound
  // for the answer, so that the first frame already has the desktop's scheme;
  // a later answer still counts.
  void watchDesktopPortal(QDBusConnection bus = QDBusConnection::sessionBus());
#endif

  // What the portal sends: the setting's value, unwrapped from its variants.
  void setPortalValue(const QVariant& value);

  // What Windows stores: "AppsUseLightTheme", none when it cannot be read.
  void setAppsUseLightTheme(std::optional<uint32_t> value);

 signals:
  void changed();

 private:
  struct Watch;
  void setDark(bool dark);
  bool dark_ = false;
  std::unique_ptr<Watch> watch_;
};

}  // namespace korvi
