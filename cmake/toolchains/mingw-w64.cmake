# Cross build for 64-bit Windows with Debian's MinGW-w64 (the POSIX-threads variant), linked
# statically so trackconv.exe and the test programs need no DLLs. Programs built for Windows run
# under wine64 when it is installed, in a private prefix below the build folder.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TC_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TC_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TC_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TC_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TC_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -s")
# Unicode entry points and wide API calls everywhere.
add_compile_definitions(UNICODE _UNICODE)
# MinGW's C99 printf family, so "%zu" and friends format as on POSIX.
add_compile_definitions(__USE_MINGW_ANSI_STDIO=1)
# The same optimisation as the Linux build's RelWithDebInfo, without the debug information.
set(CMAKE_CXX_FLAGS_RELEASE_INIT "-O2 -DNDEBUG")
set(CMAKE_C_FLAGS_RELEASE_INIT "-O2 -DNDEBUG")
# GCC 12 for this target reports buffer overruns inside libstdc++'s own copies when a vector is
# appended to after reserve() (its known false positives of these checks); the Linux build
# keeps them on.
add_compile_options(-Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread -Wno-restrict)

# The header-only command-line parser comes from the build machine's package (see cmake/windows).
set(CLI11_DIR ${CMAKE_CURRENT_LIST_DIR}/../windows CACHE PATH "CLI11 for the Windows build")

find_program(TC_WINE64 wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(TC_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=" ${TC_WINE64})
endif()
