# mingw-i686.cmake -- cross-build for 32-bit Windows (i686) with Debian's mingw-w64.
#
#   cmake -S . -B build-windows/i686 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VELO_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

# Doubles must round to double after every operation, as on every other
# platform of the toolkit.  The default 32-bit code keeps intermediates in the
# 80-bit x87 registers; SSE2 arithmetic rounds each operation to double
# (this needs a processor with SSE2).  A 32-bit host keeps the stack only
# 4-byte aligned when it calls into the DLL, so functions that spill SSE
# values realign their own frame.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
