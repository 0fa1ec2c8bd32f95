# Cross builds for the handheld port: bullseye's GCC 10 for arm64 and its
# glibc 2.31 (tools/handheld-toolchain.sh), with the port's own SDL 1.2 layer
# (tools/handheld-sdl.sh). Pass -DDUSKLICK_HANDHELD_TOOLCHAIN=<folder> and
# -DDUSKLICK_HANDHELD_PREFIX=<folder>; pkg-config is pointed at the prefix by
# the caller.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER ${DUSKLICK_HANDHELD_TOOLCHAIN}/bin/aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER ${DUSKLICK_HANDHELD_TOOLCHAIN}/bin/aarch64-linux-gnu-g++)
set(CMAKE_AR ${DUSKLICK_HANDHELD_TOOLCHAIN}/bin/aarch64-linux-gnu-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${DUSKLICK_HANDHELD_TOOLCHAIN}/bin/aarch64-linux-gnu-ranlib CACHE FILEPATH "")
set(CMAKE_STRIP ${DUSKLICK_HANDHELD_TOOLCHAIN}/bin/aarch64-linux-gnu-strip CACHE FILEPATH "")
set(CMAKE_SYSROOT ${DUSKLICK_HANDHELD_TOOLCHAIN})
set(CMAKE_FIND_ROOT_PATH ${DUSKLICK_HANDHELD_TOOLCHAIN} ${DUSKLICK_HANDHELD_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The compiler checks read this file again in projects of their own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DUSKLICK_HANDHELD_TOOLCHAIN
    DUSKLICK_HANDHELD_PREFIX)
