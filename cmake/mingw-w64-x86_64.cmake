# Cross-building for 64-bit Windows with Debian's mingw-w64 (posix thread model), tests run under
# wine. Optional: TOVRAND_WINDOWS_ROOTS, a list of folders built for Windows (a Qt, a GoogleTest)
# in which find_package looks, and TOVRAND_WINE, the emulator command (default: wine).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# The compiler's own libraries are linked in, so that a program needs no DLL from mingw.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${TOVRAND_WINDOWS_ROOTS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT TOVRAND_WINE)
  set(TOVRAND_WINE wine)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${TOVRAND_WINE})
