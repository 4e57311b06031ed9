# Cross build of the Windows programs (64-bit) with mingw-w64 on a Linux host:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# The posix thread model of the compiler is the one whose C++ runtime has
# std::thread and friends; the runtime is linked statically (CMakeLists.txt),
# so the programs need nothing on the Windows host. ctest runs the tests
# under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZENT_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZENT_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZENT_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZENT_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ZENT_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Wine runs the built programs for the tests (Debian's wine64 installs its
# loader below /usr/lib/wine without a command on the PATH).
find_program(ZENT_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(ZENT_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZENT_WINE})
endif()
