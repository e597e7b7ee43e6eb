# mingw-i686.cmake -- cross-build for 32-bit Windows (i686) with Debian's mingw-w64.
#
#   cmake -S . -B build-windows/i686 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
#
# Compilers, windres and dlltool are the i686-w64-mingw32 tools; libraries,
# headers and packages are looked for in the mingw-w64 sysroot only, never
# among the build machine's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(VELO_MINGW_TRIPLET i686-w64-mingw32)
# Thread model of the compilers: win32 (Debian's default, all the DLLs need)
# or posix, whose C++ library has the std::mutex that GoogleTest needs.
set(VELO_MINGW_THREADS win32 CACHE STRING "Thread model of the mingw-w64 compilers (win32 or posix)")
set(CMAKE_C_COMPILER ${VELO_MINGW_TRIPLET}-gcc-${VELO_MINGW_THREADS})
set(CMAKE_CXX_COMPILER ${VELO_MINGW_TRIPLET}-g++-${VELO_MINGW_THREADS})
set(CMAKE_RC_COMPILER ${VELO_MINGW_TRIPLET}-windres)
set(CMAKE_DLLTOOL ${VELO_MINGW_TRIPLET}-dlltool)

set(CMAKE_FIND_ROOT_PATH /usr/${VELO_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Doubles must round to double after every operation, as on every other
# platform of the toolkit.  The default 32-bit code keeps intermediates in the
# 80-bit x87 registers; SSE2 arithmetic rounds each operation to double
# (this needs a processor with SSE2).  A 32-bit host keeps the stack only
# 4-byte aligned when it calls into the DLL, so functions that spill SSE
# values realign their own frame.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
