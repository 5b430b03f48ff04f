# Cross-building for arm64 (aarch64) Debian with Debian's cross compiler (crossbuild-essential-arm64)
# against TOVRAND_ARM64_SYSROOT, a folder holding Debian's arm64 packages unpacked (Qt, GoogleTest,
# Python; scripts/arm64-common.sh makes one); the tests run under qemu-aarch64. Qt's build tools
# (moc, uic, rcc) are the build machine's own, of the same Qt version (QT_HOST_PATH).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

if(NOT TOVRAND_ARM64_SYSROOT)
  set(TOVRAND_ARM64_SYSROOT "$ENV{TOVRAND_ARM64_SYSROOT}")
endif()
if(NOT IS_DIRECTORY "${TOVRAND_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu")
  message(FATAL_ERROR "TOVRAND_ARM64_SYSROOT must name an arm64 sysroot, got '${TOVRAND_ARM64_SYSROOT}'")
endif()
# Seen by try_compile's projects too, which read the toolchain file again.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TOVRAND_ARM64_SYSROOT)
set(ENV{TOVRAND_ARM64_SYSROOT} "${TOVRAND_ARM64_SYSROOT}")

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_SYSROOT "${TOVRAND_ARM64_SYSROOT}")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
# pkg-config reads the sysroot's .pc files and gives paths inside it.
set(ENV{PKG_CONFIG_LIBDIR} "${TOVRAND_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${TOVRAND_ARM64_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${TOVRAND_ARM64_SYSROOT}")

# The arm64 programs run under qemu, which takes the loader and libraries from the sysroot.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-aarch64-static -L "${TOVRAND_ARM64_SYSROOT}")

# The Debian architecture of the packages (CPack would take this machine's).
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
