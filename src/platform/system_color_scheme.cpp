#include "platform/system_color_scheme.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace korvi {
namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");

// Read answers v(v(u)) on older portals and v(u) on newer ones.
QVariant unwrap(QVariant value) {
  while (value.metaType() == QMetaType::fromType<QDBusVariant>())
    value = qvariant_cast<QDBusVariant>(value).variant();
  return value;
}

}  // namespace

SystemColorScheme::SystemColorScheme(QObject* parent) : QObject(parent) {}

void SystemColorScheme::watchDesktopPortal(QDBusConnection bus) {
  if (!bus.isConnected()) return;
  // The slot's QDBusVariant argument is matched by its meta type, which has to
  // be known before the connect.
  qRegisterMetaType<QDBusVariant>();
  bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
              SLOT(onSettingChanged(QString, QString, QDBusVariant)));
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                     QStringLiteral("Read"));
  call << kNamespace << kKey;
  const QDBusMessage reply =
      bus.call(call, QDBus::Block, static_cast<int>(kFirstReadBound.count()));
  if (reply.type() == QDBusMessage::ReplyMessage) {
    if (!reply.arguments().isEmpty()) setPortalValue(reply.arguments().constFirst());
    return;
  }
  // No portal at all stays light; a slow one (still starting, say) answers later.
  const QDBusError::ErrorType error = QDBusError(reply).type();
  if (error != QDBusError::NoReply && error != QDBusError::Timeout) return;
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this](QDBusPendingCallWatcher* finished) {
            QDBusPendingReply<QDBusVariant> late = *finished;
            if (!late.isError()) setPortalValue(late.argumentAt(0));
            finished->deleteLater();
          });
}

void SystemColorScheme::setPortalValue(const QVariant& value) {
  bool ok = false;
  const uint scheme = unwrap(value).toUInt(&ok);
  setDark(ok && scheme == 1);
}

void SystemColorScheme::onSettingChanged(const QString& nameSpace, const QString& key,
                                         const QDBusVariant& value) {
  if (nameSpace == kNamespace && key == kKey) setPortalValue(value.variant());
}

void SystemColorScheme::setDark(bool dark) {
  if (dark == dark_) return;
  dark_ = dark;
  emit changed();
}

}  // namespace korvi
