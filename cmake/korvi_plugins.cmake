# Folders of the native plug-ins' public headers (their registration entries),
# for builds that link the plug-ins without building them here.
set(KORVI_PLUGIN_INCLUDE_DIRS ${KORVI_ROOT}/plugins/common/include)
foreach(plugin clipboard_image printing sharing link_opening)
  list(APPEND KORVI_PLUGIN_INCLUDE_DIRS ${KORVI_ROOT}/plugins/${plugin}/include)
endforeach()
