#pragma once

// Whether the desktop asks for dark colours: the XDG desktop portal's
// "org.freedesktop.appearance" "color-scheme" setting (1 = prefer dark), read
// once at start and followed through its SettingChanged signal. Without a
// portal that answers, the system counts as light.

#include <QDBusVariant>
#include <QObject>

namespace korvi {

class SystemColorScheme : public QObject {
  Q_OBJECT
 public:
  explicit SystemColorScheme(QObject* parent = nullptr);

  bool isDark() const { return dark_; }

  // Starts the read and the change subscription on the session bus.
  void watchDesktopPortal();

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
