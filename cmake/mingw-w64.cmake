# Cross-building for 64-bit Windows with Debian's mingw-w64 (posix threads),
# every executable linked statically so that it needs no DLL beyond Windows'
# own. Tests run under wine64. TRASVELO_WINDOWS_DEPS names the prefix that
# holds the libraries built for Windows (libxml2, GoogleTest).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TRASVELO_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TRASVELO_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TRASVELO_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TRASVELO_MINGW}-windres)
set(CMAKE_AR ${TRASVELO_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${TRASVELO_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(TRASVELO_WINE64 NAMES wine64 wine PATHS /usr/lib/wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TRASVELO_WINE64})

# Both of these reach the try_compile projects, which see the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TRASVELO_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${TRASVELO_MINGW} ${TRASVELO_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
