#pragma once

// Whether the desktop asks for dark colours: the XDG desktop portal's
// "org.freedesktop.appearance" "color-scheme" setting (1 = prefer dark), read
// once at start and followed through its SettingChanged signal. Without a
// portal that answers, the system counts as light.

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>

#include <chrono>

namespace korvi {

class SystemColorScheme : public QObject {
  Q_OBJECT
 public:
  // How long the start waits for the portal's first answer.
  static constexpr std::chrono::milliseconds kFirstReadBound{100};

  explicit SystemColorScheme(QObject* parent = nullptr);

  bool isDark() const { return dark_; }

  // Subscribes to changes, then reads the setting: waits up to kFirstReadBound
  // for the answer, so that the first frame already has the desktop's scheme;
  // a later answer still counts.
  void watchDesktopPortal(QDBusConnection bus = QDBusConnection::sessionBus());

  // What the portal sends: the setting's value, unwrapped from its variants.
  void setPortalValue(const QVariant& value);

 signals:
  void changed();

 private slots:
  void onSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

 private:
  void setDark(bool dark);
  bool dark_ = false;
};

}  // namespace korvi
