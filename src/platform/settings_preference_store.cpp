/*
 * Keeps preferences in QSettings, either the application's own store or a given INI file. read and
 * write each copy their arguments into a task posted to the event loop. That task opens a fresh
 * QSettings, does its work and hands the outcome to the callback from there.
 */
#include "platform/settings_preference_store.h"

#include "platform/qt_platform.h"

#include <QSettings>

#include <memory>
#include <utility>

namespace korvi {
namespace {

const QString kOrganisation = QStringLiteral("Korvi-Designer");
const QString kApplication = QStringLiteral("Korvi-Designer");

// Opened per call, on the UI thread's event loop.
std::unique_ptr<QSettings> open(const std::optional<QString>& iniFile) {
  if (iniFile) return std::make_unique<QSettings>(*iniFile, QSettings::IniFormat);
  return std::make_unique<QSettings>(kOrganisation, kApplication);
}

}  // namespace

SettingsPreferenceStore::SettingsPreferenceStore() = default;

SettingsPreferenceStore::SettingsPreferenceStore(QString iniFile) : iniFile_(std::move(iniFile)) {}

void SettingsPreferenceStore::read(const std::string& key, std::function<void(ReadResult)> done) {
  // Everything is captured by value rather than through this, because the task runs after the call
  // returns and needs nothing from the store object.
  postToEventLoop([iniFile = iniFile_, key = QString::fromStdString(key), done = std::move(done)] {
    auto settings = open(iniFile);
    ReadResult result;
    result.ok = settings->status() == QSettings::NoError;
    // A missing key is not a failure: ok stays true and no value is set.
    if (result.ok && settings->contains(key)) {
      const QVariant value = settings->value(key);
      // Only a text counts; anything else is a store we cannot use for this key.
      if (value.typeId() == QMetaType::QString)
        result.value = value.toString().toStdString();
      else
        result.ok = false;
    }
    if (done) done(std::move(result));
  });
}

void SettingsPreferenceStore::write(const std::string& key, const std::string& value,
                                    std::function<void(bool ok)> done) {
  postToEventLoop([iniFile = iniFile_, key = QString::fromStdString(key),
        value = QString::fromStdString(value), done = std::move(done)] {
    auto settings = open(iniFile);
    settings->setValue(key, value);
    // sync writes the change now, so that status reflects the outcome of this write.
    settings->sync();
    const bool ok = settings->status() == QSettings::NoError;
    if (done) done(ok);
  });
}

}  // namespace korvi
