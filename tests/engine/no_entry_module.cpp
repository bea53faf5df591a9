// A loadable library without any entry point.
#include "korvi_module.h"

extern "C" KORVI_MODULE_EXPORT int no_entry_module_marker() { return 1; }
