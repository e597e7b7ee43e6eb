# WindowsMex.cmake -- the Windows host: the extensions as Windows DLLs,
# cross-built with mingw-w64 (toolchain files cmake/mingw-i686.cmake and
# cmake/mingw-x86_64.cmake); velo_add_extension makes each DLL.
#
# Each DLL is built against the host declarations of mexhost/mexhost.h (no
# MEXHOST_REAL_HOST) and carries:
#   - exactly one export, the entry mexFunction under the name the platform's
#     host looks up: "_mexFunction" on i686, "mexFunction" on x86_64
#     (mexhost/windows/mexfunction_<arch>.def);
#   - the string table of mexhost/windows/mex_strings.rc, compiled by windres;
#   - load-time imports of the host functions by name from the host's
#     libmex.dll and libmx.dll.  No import library of the host is needed:
#     dlltool makes one from mexhost/windows/libmex.def and libmx.def;
#   - no dependency on the compiler's runtime DLLs (libgcc, libstdc++ are
#     linked in), so only system DLLs and the host's two are imported.
#
# The DLLs land in ${VELO_MEX_DIR}: <name>.dll for i686, the file name a
# 32-bit host loads, and <name>.mexw64 for x86_64, the only one a 64-bit
# host loads.  The target windows_mex builds them all.
#
# Defines the INTERFACE target mexhost_windows; sets VELO_MEXHOST_WINDOWS_DIR,
# VELO_WINDOWS_ARCH, VELO_WINDOWS_MEX_SUFFIX and VELO_HOST_IMPORT_LIBS (made
# by the target velo_host_imports).  The Windows test programs are in
# tests/windows/CMakeLists.txt.

enable_language(RC)

set(VELO_MEXHOST_WINDOWS_DIR ${CMAKE_SOURCE_DIR}/mexhost/windows)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(VELO_WINDOWS_ARCH i686)
  set(VELO_WINDOWS_MEX_SUFFIX .dll)
else()
  set(VELO_WINDOWS_ARCH x86_64)
  set(VELO_WINDOWS_MEX_SUFFIX .mexw64)
endif()
message(STATUS "Windows extensions for ${VELO_WINDOWS_ARCH}: <name>${VELO_WINDOWS_MEX_SUFFIX} in ${VELO_MEX_DIR}")

if(NOT CMAKE_DLLTOOL)
  message(FATAL_ERROR "dlltool of the mingw-w64 toolchain not found: use cmake/mingw-${VELO_WINDOWS_ARCH}.cmake")
endif()

# Import libraries for the host's two DLLs, made from the lists of the
# functions the extensions call.
set(VELO_HOST_IMPORT_LIBS)
foreach(host_dll IN ITEMS libmex libmx)
  set(implib ${CMAKE_BINARY_DIR}/host-imports/${host_dll}.dll.a)
  add_custom_command(OUTPUT ${implib}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host-imports
    COMMAND ${CMAKE_DLLTOOL} -d ${VELO_MEXHOST_WINDOWS_DIR}/${host_dll}.def -l ${implib}
    DEPENDS ${VELO_MEXHOST_WINDOWS_DIR}/${host_dll}.def
    COMMENT "Import library for the host's ${host_dll}.dll")
  list(APPEND VELO_HOST_IMPORT_LIBS ${implib})
endforeach()
add_custom_target(velo_host_imports DEPENDS ${VELO_HOST_IMPORT_LIBS})

# Builds every extension's DLL (velo_add_extension adds each).
add_custom_target(windows_mex)

# The Windows host as a target: what a DLL or a program that calls the host
# links (it must also depend on velo_host_imports, which makes the libraries).
add_library(mexhost_windows INTERFACE)
target_link_libraries(mexhost_windows INTERFACE mexhost ${VELO_HOST_IMPORT_LIBS})
