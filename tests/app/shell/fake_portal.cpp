// A stand-in for the desktop portal's Settings interface, for tests.
//
//   korvi_fake_portal ADDRESS SCHEME DELAY_MS
//
// Serves Read of "org.freedesktop.appearance" "color-scheme" on the bus at
// ADDRESS, answering SCHEME (0 light, 1 dark) wrapped as older portals do,
// v(v(u)), DELAY_MS after the call. Each "0" or "1" on its standard input
// switches the scheme and emits SettingChanged. Prints "ready" once it serves;
// ends when its standard input closes.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");

class Settings : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
 public:
  uint scheme = 0;
  int delayMs = 0;

 public slots:
  Q_SCRIPTABLE QDBusVariant Read(const QString& nameSpace, const QString& key) {
    if (nameSpace != kNamespace || key != kKey) {
      sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), key);
      return {};
    }
    const QDBusVariant value(QVariant::fromValue(QDBusVariant(QVariant::fromValue(scheme))));
    if (delayMs <= 0) return value;
    setDelayedReply(true);
    const QDBusMessage reply = message().createReply(QVariant::fromValue(value));
    QDBusConnection bus = connection();
    QTimer::singleShot(delayMs, this, [bus, reply]() mutable { bus.send(reply); });
    return {};
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: korvi_fake_portal ADDRESS SCHEME DELAY_MS\n");
    return 2;
  }
  QDBusConnection bus = QDBusConnection::connectToBus(QString::fromUtf8(argv[1]),
                                                      QStringLiteral("portal"));
  Settings settings;
  settings.scheme = QByteArray(argv[2]).toUInt();
  settings.delayMs = QByteArray(argv[3]).toInt();
  if (!bus.registerObject(kPath, &settings, QDBusConnection::ExportScriptableSlots) ||
      !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
    std::fprintf(stderr, "korvi_fake_portal: %s\n", qPrintable(bus.lastError().message()));
    return 1;
  }

  QSocketNotifier notifier(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
    char input[64];
    const ssize_t n = ::read(STDIN_FILENO, input, sizeof input);
    if (n <= 0) {
      app.quit();
      return;
    }
    for (ssize_t i = 0; i < n; ++i) {
      if (input[i] != '0' && input[i] != '1') continue;
      settings.scheme = static_cast<uint>(input[i] - '0');
      QDBusMessage signal =
          QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("SettingChanged"));
      signal << kNamespace << kKey
             << QVariant::fromValue(QDBusVariant(QVariant::fromValue(settings.scheme)));
      bus.send(signal);
    }
  });

  std::printf("ready\n");
  std::fflush(stdout);
  return app.exec();
}

#include "fake_portal.moc"
