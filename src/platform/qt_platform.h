#pragma once

// What the state holders get from Qt: the block word measurer, the metrics of
// the window that shows `root`, the QSettings preference store and posting to
// the UI thread's event loop.

#include <memory>

#include "state/platform.h"

class QWidget;

namespace korvi {

// `root` is asked at the moment a value is needed; a root that is gone gives none.
Platform makeQtPlatform(QWidget* root, std::shared_ptr<PreferenceStore> preferences);

// Runs work on the event loop of the application's thread.
void postToEventLoop(std::function<void()> work);

}  // namespace korvi
