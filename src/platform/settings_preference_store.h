#pragma once

// The preference store on QSettings (organisation and application
// "Korvi-Designer"). Reads and writes are posted to the event loop and answer
// from there, so callers never get their answer inside the call.

#include <QString>

#include <optional>

#include "state/platform.h"

namespace korvi {

class SettingsPreferenceStore : public PreferenceStore {
 public:
  // The user's store of this application.
  SettingsPreferenceStore();
  // An INI file of its own (tests).
  explicit SettingsPreferenceStore(QString iniFile);

  void read(const std::string& key, std::function<void(ReadResult)> done) override;
  void write(const std::string& key, const std::string& value,
             std::function<void(bool ok)> done) override;

 private:
  std::optional<QString> iniFile_;
};

}  // namespace korvi
