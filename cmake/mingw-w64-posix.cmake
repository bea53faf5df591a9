# Cross-compiles for 64-bit Windows with the mingw-w64 compilers of the posix thread
# model (the win32 model of GCC 12 has no std::mutex or std::thread). Qt and the
# editor are built with it; their C++ runtime DLLs ship beside the program.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KORVI_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KORVI_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KORVI_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KORVI_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KORVI_MINGW_TRIPLE})
# Programs (python3, the host tools) come from the build machine, headers and
# libraries from the target's sysroot only.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
