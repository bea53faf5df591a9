#ifndef RUNNER_WINDOWS_APP_PLUGINS_H_
#define RUNNER_WINDOWS_APP_PLUGINS_H_

// The four native plug-ins the runner registers, through their own headers.
#include "korvi_clipboard_image_plugin.h"
#include "korvi_link_opening_plugin.h"
#include "korvi_printing_plugin.h"
#include "korvi_sharing_plugin.h"

#endif  // RUNNER_WINDOWS_APP_PLUGINS_H_
