/*
 * Marks the registration functions as exported while a Windows DLL is built, imported when it is
 * used, and visible elsewhere.
 */
#ifndef KORVI_PLUGIN_EXPORT_H_
#define KORVI_PLUGIN_EXPORT_H_

#if defined(_WIN32)
#  ifdef KORVI_PLUGIN_BUILDING
#    define KORVI_PLUGIN_EXPORT __declspec(dllexport)
#  else
#    define KORVI_PLUGIN_EXPORT __declspec(dllimport)
#  endif
#else
#  define KORVI_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#endif  // KORVI_PLUGIN_EXPORT_H_
