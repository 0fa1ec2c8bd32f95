# Cross builds for arm64 (the handhelds) on another Debian machine, against a
# sysroot of Debian's own arm64 packages, extracted rather than installed
# (tools/cross-arm64.sh makes it). Pass -DDUSKLICK_SYSROOT=<folder>.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_SYSROOT ${DUSKLICK_SYSROOT})
set(CMAKE_FIND_ROOT_PATH ${DUSKLICK_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Libraries the SDL ones need in turn are found in the sysroot too.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-Wl,-rpath-link,${DUSKLICK_SYSROOT}/usr/lib/aarch64-linux-gnu:${DUSKLICK_SYSROOT}/lib/aarch64-linux-gnu")
# The compiler checks read this file again in projects of their own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DUSKLICK_SYSROOT)
# pkg-config is pointed at the sysroot by the caller (PKG_CONFIG_SYSROOT_DIR,
# PKG_CONFIG_LIBDIR): setting the environment here would be undone by those
# checks, which share this process.
# Test programs run under the emulator, with the sysroot as their root.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64;-L;${DUSKLICK_SYSROOT})
