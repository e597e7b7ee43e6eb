# WindowsMex.cmake -- the extensions as Windows DLLs, cross-built with mingw-w64
# (toolchain files cmake/mingw-i686.cmake and cmake/mingw-x86_64.cmake).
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
# velo_add_windows_mex(<name> <sources>...) adds the DLL <name>.
#
# With VELO_WINDOWS_MATFILE_TESTS=ON (and VELO_MINGW_THREADS=posix) the
# MAT-file unit tests are built for Windows too (target matfile_tests,
# bin/matfile_tests.exe, GoogleTest built from VELO_GTEST_SOURCE_DIR) so that
# they run on the Windows file layer.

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

add_custom_target(windows_mex)

function(velo_add_windows_mex name)
  set(target ${name}_windows)
  add_library(${target} MODULE ${ARGN}
    ${VELO_MEXHOST_WINDOWS_DIR}/mex_strings.rc
    ${VELO_MEXHOST_WINDOWS_DIR}/mexfunction_${VELO_WINDOWS_ARCH}.def)
  target_include_directories(${target} PRIVATE ${EXTENSION_INCLUDES})
  add_dependencies(${target} velo_host_imports)
  target_link_libraries(${target} PRIVATE ${VELO_HOST_IMPORT_LIBS})
  target_link_options(${target} PRIVATE -static)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${name} PREFIX "" SUFFIX ${VELO_WINDOWS_MEX_SUFFIX}
    LIBRARY_OUTPUT_DIRECTORY ${VELO_MEX_DIR})
  add_dependencies(windows_mex ${target})
endfunction()

# --- A stand-in host and a loader, to call the DLLs under wine ---------------
# host-stub/ holds libmx.dll and libmex.dll, built from the same export lists
# as the import libraries above, and mex_loader.exe, which loads a DLL, calls
# its export by name and prints the outputs' bits (tests/windows/mex_loader.c).
# Target windows_host_stub.
set(VELO_HOST_STUB_DIR ${CMAKE_BINARY_DIR}/host-stub)
foreach(host_dll IN ITEMS libmex libmx)
  add_library(stub_${host_dll} SHARED EXCLUDE_FROM_ALL
    ${CMAKE_SOURCE_DIR}/tests/windows/stub_${host_dll}.c ${VELO_MEXHOST_WINDOWS_DIR}/${host_dll}.def)
  target_include_directories(stub_${host_dll} PRIVATE ${CMAKE_SOURCE_DIR}/mexhost)
  target_link_options(stub_${host_dll} PRIVATE -static)
  set_target_properties(stub_${host_dll} PROPERTIES OUTPUT_NAME ${host_dll} PREFIX ""
    RUNTIME_OUTPUT_DIRECTORY ${VELO_HOST_STUB_DIR})
endforeach()
add_executable(mex_loader EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tests/windows/mex_loader.c)
target_include_directories(mex_loader PRIVATE ${CMAKE_SOURCE_DIR}/mexhost)
add_dependencies(mex_loader velo_host_imports)
target_link_libraries(mex_loader PRIVATE ${VELO_HOST_IMPORT_LIBS})
target_link_options(mex_loader PRIVATE -static)
set_target_properties(mex_loader PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VELO_HOST_STUB_DIR})
add_custom_target(windows_host_stub DEPENDS stub_libmex stub_libmx mex_loader)

# --- MAT-file unit tests on the Windows file layer ----------------------------
option(VELO_WINDOWS_MATFILE_TESTS "Build the MAT-file unit tests as a Windows program" OFF)
set(VELO_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources, built for the target")
set(VELO_WINDOWS_MATFILE_TEST_SOURCES ${CMAKE_SOURCE_DIR}/tests/numbra/matfile*.cpp
  CACHE STRING "Globbing patterns of the sources of the Windows MAT-file test program")
if(VELO_WINDOWS_MATFILE_TESTS)
  file(GLOB matfile_test_sources CONFIGURE_DEPENDS ${VELO_WINDOWS_MATFILE_TEST_SOURCES})
  if(NOT matfile_test_sources)
    message(FATAL_ERROR "No MAT-file unit tests (${VELO_WINDOWS_MATFILE_TEST_SOURCES}) to build")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${VELO_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  if(NOT VELO_MINGW_THREADS STREQUAL posix)
    message(FATAL_ERROR "GoogleTest needs the posix thread model: configure with -DVELO_MINGW_THREADS=posix")
  endif()
  add_executable(matfile_tests EXCLUDE_FROM_ALL ${matfile_test_sources})
  target_include_directories(matfile_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  target_link_libraries(matfile_tests PRIVATE numbra GTest::gtest_main)
  target_link_options(matfile_tests PRIVATE -static)
endif()
