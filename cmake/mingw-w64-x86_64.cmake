# Cross-compiling for 64-bit Windows with mingw-w64:
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake ...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KOVRIN_MINGW_PREFIX x86_64-w64-mingw32)

# The -posix variants use the winpthreads thread model, which std::thread and
# std::mutex need; the -win32 ones lack them with gcc 12.
find_program(KOVRIN_MINGW_GCC NAMES ${KOVRIN_MINGW_PREFIX}-gcc-posix ${KOVRIN_MINGW_PREFIX}-gcc)
find_program(KOVRIN_MINGW_GXX NAMES ${KOVRIN_MINGW_PREFIX}-g++-posix ${KOVRIN_MINGW_PREFIX}-g++)
find_program(KOVRIN_MINGW_WINDRES NAMES ${KOVRIN_MINGW_PREFIX}-windres)

set(CMAKE_C_COMPILER ${KOVRIN_MINGW_GCC})
set(CMAKE_CXX_COMPILER ${KOVRIN_MINGW_GXX})
set(CMAKE_RC_COMPILER ${KOVRIN_MINGW_WINDRES})

# Libraries and headers come from the target's root only; programs run during the build
# come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${KOVRIN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
