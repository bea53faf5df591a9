# The Windows program as it ships: build/<preset>/korvi_designer/ with the runner,
# the engine, the plug-ins, data\ (the editor module, fonts), the Qt and C++
# runtime DLLs the binaries import, the platform, style and image-format plug-ins
# and Qt's German texts; every binary stripped.
set(KORVI_WINDOWS_FOLDER ${CMAKE_BINARY_DIR}/korvi_designer)

execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
  OUTPUT_VARIABLE _korvi_libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll
  OUTPUT_VARIABLE _korvi_winpthread OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(_korvi_gcc_dir ${_korvi_libstdcxx} DIRECTORY)
get_filename_component(_korvi_pthread_dir ${_korvi_winpthread} DIRECTORY)
find_file(KORVI_QT_GERMAN qtbase_de.qm PATHS /usr/share/qt6/translations
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_program(KORVI_MINGW_STRIP x86_64-w64-mingw32-strip REQUIRED)
find_program(KORVI_MINGW_OBJDUMP x86_64-w64-mingw32-objdump REQUIRED)

set(_korvi_folder_targets korvi_designer korvi_engine app korvi_fonts
  clipboard_image printing sharing link_opening)
add_custom_target(windows_folder ALL
  COMMAND ${CMAKE_COMMAND}
    -DBIN=${KORVI_BIN_DIR}
    -DOUT=${KORVI_WINDOWS_FOLDER}
    -DQT=${KORVI_QT_MINGW_PREFIX}
    "-DRUNTIME_DIRS=${_korvi_gcc_dir};${_korvi_pthread_dir}"
    -DTRANSLATION=${KORVI_QT_GERMAN}
    -DSTRIP=${KORVI_MINGW_STRIP}
    -DOBJDUMP=${KORVI_MINGW_OBJDUMP}
    -P ${CMAKE_CURRENT_LIST_DIR}/deploy_windows_folder.cmake
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/deploy_windows_folder.cmake
  COMMENT "Assembling the Windows folder ${KORVI_WINDOWS_FOLDER}"
  VERBATIM)
add_dependencies(windows_folder ${_korvi_folder_targets})
