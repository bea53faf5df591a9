# The Windows build of the editor: the mingw-w64 posix-thread compilers and the
# Qt that scripts/setup-qt-mingw cross-built into its cache (KORVI_QT_MINGW_PREFIX;
# by default the cache folder of the current build options).
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-posix.cmake)

if(NOT KORVI_QT_MINGW_PREFIX)
  execute_process(
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../scripts/setup-qt-mingw --print-prefix
    OUTPUT_VARIABLE KORVI_QT_MINGW_PREFIX OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
endif()
if(NOT EXISTS ${KORVI_QT_MINGW_PREFIX}/.complete)
  message(FATAL_ERROR "No Qt for Windows in ${KORVI_QT_MINGW_PREFIX}: run scripts/setup first")
endif()
set(KORVI_QT_MINGW_PREFIX ${KORVI_QT_MINGW_PREFIX} CACHE PATH "Qt cross-built for mingw-w64")
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KORVI_QT_MINGW_PREFIX)

list(PREPEND CMAKE_FIND_ROOT_PATH ${KORVI_QT_MINGW_PREFIX})
list(PREPEND CMAKE_PREFIX_PATH ${KORVI_QT_MINGW_PREFIX})
# moc, rcc and uic come from the build machine's Qt of the same version; that Qt says
# where its CMake packages lie (Debian's folder is named by the build machine's
# architecture).
set(QT_HOST_PATH /usr)
find_program(KORVI_HOST_QTPATHS NAMES qtpaths6 qtpaths PATHS ${QT_HOST_PATH}/lib/qt6/bin
  ${QT_HOST_PATH}/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
execute_process(COMMAND ${KORVI_HOST_QTPATHS} --query QT_INSTALL_LIBS
  OUTPUT_VARIABLE _korvi_host_qt_libs OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(QT_HOST_PATH_CMAKE_DIR ${_korvi_host_qt_libs}/cmake)
