#pragma once

// Whether the desktop asks for dark colours, read once at start and followed.
// Linux: the XDG desktop portal's "org.freedesktop.appearance" "color-scheme"
// setting (1 = prefer dark), through its SettingChanged signal; without a portal
// that answers, the system counts as light. Windows: the DWORD
// "AppsUseLightTheme" of the current user's Personalize key (0 = dark), read
// again when the system announces "ImmersiveColorSet" with WM_SETTINGCHANGE.

#include <QObject>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <optional>

namespace korvi {

class SystemColorScheme : public QObject {
  Q_OBJECT
 public:
  explicit SystemColorScheme(QObject* parent = nullptr);
  ~SystemColorScheme() override;

  bool isDark() const { return dark_; }

  // Starts the read and the change subscription.
  void watchDesktopPortal();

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
