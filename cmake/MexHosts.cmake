# MexHosts.cmake -- the real hosts found on this machine, each as an INTERFACE
# target that a module or an extension links to be built against that host's
# own mex.h (velo_add_host_library, velo_add_extension).
#
#   mexhost_octave  Octave: mkoctfile is asked for the include and library
#                   folders of the Octave it belongs to; the extensions are
#                   then built by CMake itself, so they get the project's
#                   own compile flags (-ffp-contract=off included).
#   mexhost_matlab  MATLAB: only when CMake's FindMatlab finds an
#                   installation (never on the machines we test on).
#
# Also sets OCTAVE_MEX_FOUND, OCTAVE_CLI (the interpreter that runs the Octave
# tests) and Matlab_FOUND.

find_program(OCTAVE_MKOCTFILE NAMES mkoctfile)
find_program(OCTAVE_CLI NAMES octave-cli)

function(_velo_mkoctfile_value var out)
  execute_process(COMMAND ${OCTAVE_MKOCTFILE} -p ${var}
    OUTPUT_VARIABLE value ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(value UNIX_COMMAND "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

set(OCTAVE_MEX_FOUND FALSE)
if(OCTAVE_MKOCTFILE)
  _velo_mkoctfile_value(OCTINCLUDEDIR OCTAVE_INCLUDE_DIR)
  _velo_mkoctfile_value(OCTLIBDIR OCTAVE_LIB_DIR)
  _velo_mkoctfile_value(LDFLAGS octave_ldflags)
  set(OCTAVE_LINK_DIRS)
  foreach(flag IN LISTS octave_ldflags)
    if(flag MATCHES "^-L(.+)$")
      list(APPEND OCTAVE_LINK_DIRS ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(EXISTS "${OCTAVE_INCLUDE_DIR}/mex.h")
    set(OCTAVE_MEX_FOUND TRUE)
    message(STATUS "Octave MEX headers: ${OCTAVE_INCLUDE_DIR}")
  endif()
endif()
if(OCTAVE_MEX_FOUND)
  add_library(mexhost_octave INTERFACE)
  target_include_directories(mexhost_octave INTERFACE ${OCTAVE_INCLUDE_DIR})
  target_compile_definitions(mexhost_octave INTERFACE MEXHOST_REAL_HOST)
  target_link_directories(mexhost_octave INTERFACE ${OCTAVE_LIB_DIR} ${OCTAVE_LINK_DIRS})
  target_link_libraries(mexhost_octave INTERFACE mexhost octinterp octave)
  # The module's own calls bind to its own definitions, never to a
  # same-named symbol of Octave or of another MEX file.
  target_link_options(mexhost_octave INTERFACE -Wl,-Bsymbolic)
else()
  message(STATUS "Octave (mkoctfile, mex.h) not found: the Octave MEX files are not built")
endif()

option(VELO_WITH_MATLAB "Look for MATLAB and build MATLAB MEX files too" ON)
if(VELO_WITH_MATLAB)
  find_package(Matlab QUIET COMPONENTS MX_LIBRARY)
endif()
if(Matlab_FOUND)
  # The definitions matlab_add_mex gives the gateway's own file, so that the
  # modules built for MATLAB see the same mex.h (its default API release).
  add_library(mexhost_matlab INTERFACE)
  target_include_directories(mexhost_matlab INTERFACE ${Matlab_INCLUDE_DIRS})
  target_compile_definitions(mexhost_matlab INTERFACE MATLAB_MEX_FILE)
  if(NOT Matlab_VERSION_STRING VERSION_LESS "9.4" OR Matlab_VERSION_STRING STREQUAL "unknown")
    target_compile_definitions(mexhost_matlab INTERFACE MATLAB_DEFAULT_RELEASE=R2017b)
  endif()
  target_link_libraries(mexhost_matlab INTERFACE mexhost)
  # libut holds utIsInterruptPending, MATLAB's interrupt flag, which the
  # long calls poll (mexhost/interrupt.h); it lies beside libmx.
  get_filename_component(matlab_library_dir "${Matlab_MX_LIBRARY}" DIRECTORY)
  find_library(MATLAB_UT_LIBRARY NAMES ut libut HINTS ${matlab_library_dir} NO_DEFAULT_PATH)
  if(MATLAB_UT_LIBRARY)
    target_link_libraries(mexhost_matlab INTERFACE ${MATLAB_UT_LIBRARY})
  else()
    message(WARNING "MATLAB's libut not found beside ${Matlab_MX_LIBRARY}: the MATLAB MEX files will not link")
  endif()
endif()
