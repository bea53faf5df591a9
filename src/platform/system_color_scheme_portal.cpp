// The desktop portal's colour scheme, over the session bus.
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include "platform/system_color_scheme.h"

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

// The bus delivers signals to slots by name only.
class PortalListener : public QObject {
  Q_OBJECT
 public:
  explicit PortalListener(SystemColorScheme& scheme) : scheme_(scheme) {}

 public slots:
  void onSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value) {
    if (nameSpace == kNamespace && key == kKey) scheme_.setPortalValue(value.variant());
  }

 private:
  SystemColorScheme& scheme_;
};

}  // namespace

struct SystemColorScheme::Watch {
  explicit Watch(SystemColorScheme& scheme) : listener(scheme) {}
  PortalListener listener;
};

SystemColorScheme::SystemColorScheme(QObject* parent) : QObject(parent) {}

SystemColorScheme::~SystemColorScheme() = default;

void SystemColorScheme::watchDesktopPortal(QDBusConnection bus) {
  if (watch_ || !bus.isConnected()) return;
  watch_ = std::make_unique<Watch>(*this);
  // The slot's QDBusVariant argument is matched by its meta type, which has to
  // be known before the connect.
  qRegisterMetaType<QDBusVariant>();
  bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), &watch_->listener,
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

}  // namespace korvi

#include "system_color_scheme_portal.moc"
