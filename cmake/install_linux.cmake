# `cmake --install` lays the Linux program out as the build folder has it, since the
# runner finds everything beside itself: the runner, the engine and the plug-ins in
# one folder (each finds the others through $ORIGIN), the editor module and its fonts
# in data/ below it. bin/ gets a link to the runner. The folder needs nothing of the
# build tree and may be moved as a whole.
include(GNUInstallDirs)
set(KORVI_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/korvi_designer)

set(_korvi_program korvi_designer korvi_engine clipboard_image printing sharing link_opening)
set_target_properties(${_korvi_program} PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS ${_korvi_program}
  RUNTIME DESTINATION ${KORVI_INSTALL_DIR}
  LIBRARY DESTINATION ${KORVI_INSTALL_DIR})
install(TARGETS app LIBRARY DESTINATION ${KORVI_INSTALL_DIR}/data)
install(DIRECTORY ${KORVI_DATA_DIR}/assets DESTINATION ${KORVI_INSTALL_DIR}/data)

file(RELATIVE_PATH _korvi_link /${CMAKE_INSTALL_BINDIR} /${KORVI_INSTALL_DIR}/korvi_designer)
install(CODE "
  set(_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(MAKE_DIRECTORY \"\${_bin}\")
  message(STATUS \"Installing: \${_bin}/korvi_designer -> ${_korvi_link}\")
  file(CREATE_LINK \"${_korvi_link}\" \"\${_bin}/korvi_designer\" SYMBOLIC)
")
