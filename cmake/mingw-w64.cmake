# Cross-compiles for 64-bit Windows with the mingw-w64 compilers of the default
# (win32) thread model, the GCC runtime linked in, so that the programs run
# without any mingw DLL beside them. For builds without Qt (the runner's tests).
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-posix.cmake)

set(CMAKE_C_COMPILER ${KORVI_MINGW_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${KORVI_MINGW_TRIPLE}-g++)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
