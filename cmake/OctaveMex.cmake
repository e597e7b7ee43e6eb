# OctaveMex.cmake -- builds MEX extensions for the real hosts found.
#
# Octave: mkoctfile is asked for the include and library flags of the Octave
# it belongs to; the extension is then built by CMake itself as a module
# library, so it gets the project's own compile flags (-ffp-contract=off
# included) and lands at ${VELO_MEX_DIR}/<name>.mex.
#
# MATLAB: only when CMake's FindMatlab finds an installation (never on the
# machines we test on); matlab_add_mex then builds <name>.<mexext> into
# ${VELO_MEX_DIR}/matlab.
#
# velo_add_mex(<name> [NO_INSTALL] <sources>...) adds both targets that
# apply; NO_INSTALL keeps a MEX file that only tools use (a benchmark's) out
# of `cmake --install`.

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
if(NOT OCTAVE_MEX_FOUND)
  message(STATUS "Octave (mkoctfile, mex.h) not found: the Octave MEX files are not built")
endif()

option(VELO_WITH_MATLAB "Look for MATLAB and build MATLAB MEX files too" ON)
if(VELO_WITH_MATLAB)
  find_package(Matlab QUIET COMPONENTS MX_LIBRARY)
endif()

function(velo_add_mex name)
  cmake_parse_arguments(PARSE_ARGV 1 mex "NO_INSTALL" "" "")
  set(sources ${mex_UNPARSED_ARGUMENTS})
  if(OCTAVE_MEX_FOUND)
    add_library(${name}_octave MODULE ${sources})
    target_include_directories(${name}_octave PRIVATE ${EXTENSION_INCLUDES} ${OCTAVE_INCLUDE_DIR})
    target_compile_definitions(${name}_octave PRIVATE MEXHOST_REAL_HOST)
    target_link_directories(${name}_octave PRIVATE ${OCTAVE_LIB_DIR} ${OCTAVE_LINK_DIRS})
    target_link_libraries(${name}_octave PRIVATE octinterp octave)
    target_link_options(${name}_octave PRIVATE -Wl,-Bsymbolic)
    set_target_properties(${name}_octave PROPERTIES
      OUTPUT_NAME ${name} PREFIX "" SUFFIX ".mex"
      LIBRARY_OUTPUT_DIRECTORY ${VELO_MEX_DIR})
    if(NOT mex_NO_INSTALL)
      install(TARGETS ${name}_octave LIBRARY DESTINATION ${VELO_INSTALL_MEXDIR})
    endif()
    # The help file beside the MEX file: `help <name>` shows it, the call runs the MEX file.
    set(help ${CMAKE_SOURCE_DIR}/${name}/${name}.m)
    if(EXISTS ${help})
      add_custom_command(TARGET ${name}_octave POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${help} ${VELO_MEX_DIR}/${name}.m)
      if(NOT mex_NO_INSTALL)
        install(FILES ${help} DESTINATION ${VELO_INSTALL_MEXDIR})
      endif()
    endif()
  endif()
  if(Matlab_FOUND)
    matlab_add_mex(NAME ${name}_matlab SRC ${sources} OUTPUT_NAME ${name})
    target_include_directories(${name}_matlab PRIVATE ${EXTENSION_INCLUDES})
    set_target_properties(${name}_matlab PROPERTIES
      LIBRARY_OUTPUT_DIRECTORY ${VELO_MEX_DIR}/matlab)
  endif()
endfunction()
