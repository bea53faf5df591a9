# Cross-compiles for 64-bit Windows for builds without Qt (the runner's tests). It
# takes the target settings of the posix-thread toolchain, but not its compilers: the
# plain x86_64-w64-mingw32-gcc/g++, Debian's default alternative (the win32 thread
# model), with the GCC runtime linked in, so that the programs run without any mingw
# DLL beside them (the posix model would need winpthreads beside them or linked in).
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-posix.cmake)

set(CMAKE_C_COMPILER ${KORVI_MINGW_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${KORVI_MINGW_TRIPLE}-g++)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
