# mingw-common.cmake -- what the two mingw-w64 toolchain files share.  The
# including file sets CMAKE_SYSTEM_PROCESSOR and VELO_MINGW_TRIPLET first.
#
# Compilers, windres and dlltool are the triplet's tools; libraries, headers
# and packages are looked for in the mingw-w64 sysroot only, never among the
# build machine's own.
set(CMAKE_SYSTEM_NAME Windows)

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
