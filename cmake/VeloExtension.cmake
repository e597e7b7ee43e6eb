# VeloExtension.cmake -- how a module and a MEX extension are built for the
# hosts of this build.
#
# A host is what an extension's calls of mexPrintf, mxGetPr, ... reach:
#   standalone  our own host (mexhost/standalone), for the unit tests, the
#               fuzz targets and the benchmarks; every build but a Windows one
#   octave      GNU Octave, when found and VELO_BUILD_MEX is on (cmake/MexHosts.cmake)
#   matlab      MATLAB, when found and VELO_BUILD_MEX is on (cmake/MexHosts.cmake)
#   windows     the host's libmex.dll and libmx.dll, in a Windows cross build
#               (cmake/WindowsMex.cmake); the only host of that build
# The standalone and the Windows host, like the stand-in host of the Windows
# tests, implement the operations mexhost/mexhost.h declares itself, so code
# that calls the host is compiled once for all of them.  Octave and MATLAB
# are real hosts: such code is compiled again against each one's own mex.h.
#
# VELO_HOSTS       the hosts of this build
# VELO_REAL_HOSTS  those of them with a mex.h of their own (octave, matlab)
set(VELO_REAL_HOSTS)
if(WIN32)
  set(VELO_HOSTS windows)
else()
  set(VELO_HOSTS standalone)
  foreach(host IN ITEMS octave matlab)
    if(TARGET mexhost_${host})
      list(APPEND VELO_HOSTS ${host})
      list(APPEND VELO_REAL_HOSTS ${host})
    endif()
  endforeach()
endif()

# The modules' sources are those of their section in source_lists.txt
# (cmake/SourceLists.cmake), so the Octave package and build_mex.m compile
# the same files.
include(SourceLists)

# velo_add_host_free_library(<name> [LIBRARIES <library>...]
#                            [HOST_PART <module>])
#
# A module that does not call the host: a static library of the sources of
# its section, built once and linked by the extensions of every host.  Its
# sources are compiled with VELO_HOST_FREE defined, which makes mexhost.h
# stop the compile with an error: a source that calls the host belongs in a
# module built per host (velo_add_host_library), however it reaches the
# header.  Its include folder is the repository's root (velo_headers), a
# usage requirement: its header is included by the module's path.
# LIBRARIES  what the module's sources include or call, linked publicly;
#            host-free modules only
# HOST_PART  a module built per host whose functions these sources call
#            without including its host-dependent declarations (the matrix
#            library's failure reporter).  Linked only: whoever links <name>
#            gets <module>'s build for its own host after it.
function(velo_add_host_free_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "HOST_PART" "LIBRARIES")
  velo_source_list(${name} sources)
  list(TRANSFORM sources PREPEND ${CMAKE_SOURCE_DIR}/)
  add_library(${name} STATIC ${sources})
  target_compile_definitions(${name} PRIVATE VELO_HOST_FREE)
  target_link_libraries(${name} PUBLIC velo_exact velo_headers ${arg_LIBRARIES} PRIVATE velo_warnings)
  if(arg_HOST_PART)
    # The two call each other (the host part reads and writes the core's
    # records), so CMake repeats the pair on the link line as it does for
    # any cycle of static libraries.
    target_link_libraries(${name} INTERFACE "$<LINK_ONLY:${arg_HOST_PART}>")
  endif()
endfunction()

# velo_add_host_library(<name> [LIBRARIES <library>...])
#
# A module whose sources call the host (include mexhost.h): the sources of
# its section, built once for each compile of the host interface:
#   <name>_declared  static library against the declarations of mexhost.h,
#                    for the standalone, the Windows and the stand-in host;
#                    it links no host, so a program links one itself (for
#                    example mexhost_standalone)
#   <name>_<host>    static library against the mex.h of each real host of
#                    VELO_REAL_HOSTS
#   <name>           what everyone links: an INTERFACE target that stands for
#                    <name>_<host> in a target whose property VELO_REAL_HOST
#                    names a real host (velo_add_extension sets it on the
#                    real hosts' MEX files), and for <name>_declared in any
#                    other.  It holds also where <name> is reached through a
#                    library that is itself built once, such as the matrix
#                    library's host part through its core: the MEX file links
#                    that library with its own host's build of <name>.
# Every build has the repository's root as include folder (velo_headers),
# a usage requirement: the module's header is included by its path.
# LIBRARIES  what the module's sources include or call, linked publicly.
function(velo_add_host_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LIBRARIES")
  velo_source_list(${name} sources)
  list(TRANSFORM sources PREPEND ${CMAKE_SOURCE_DIR}/)
  set(builds declared ${VELO_REAL_HOSTS})
  foreach(build IN LISTS builds)
    set(interface mexhost_${build})
    if(build STREQUAL declared)
      set(interface mexhost)
    endif()
    add_library(${name}_${build} STATIC ${sources})
    target_link_libraries(${name}_${build} PUBLIC velo_headers ${arg_LIBRARIES} ${interface} PRIVATE velo_warnings)
  endforeach()
  # Evaluated for the target that links it, not for ${name}.
  set(real_host $<TARGET_PROPERTY:VELO_REAL_HOST>)
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE "${name}_$<IF:$<BOOL:${real_host}>,${real_host},declared>")
  # Tells tools that walk the target graph (cmake/OctavePackage.cmake) to
  # take <name>_<host> for a host's build.
  set_target_properties(${name} PROPERTIES VELO_BUILT_PER_HOST TRUE)
endfunction()

# velo_add_extension(<name> [SOURCES <source>... LIBRARIES <library>...]
#                    [HOSTS <host>...] [NO_INSTALL])
#
# The MEX extension <name>, for each host of this build:
#   standalone  <name>_standalone: a static library of the extension that
#               links the standalone host; tests, fuzz targets and
#               benchmarks call its mexFunction through mex_call
#   octave      <name>_octave: the MEX file ${VELO_MEX_DIR}/<name>.mex
#   matlab      <name>_matlab: <name>.<mexext> in ${VELO_MEX_DIR}/matlab,
#               by FindMatlab's matlab_add_mex
#   windows     <name>_windows: the DLL ${VELO_MEX_DIR}/<name>.dll (i686) or
#               <name>.mexw64 (x86_64), with the one export, the string table
#               and the host imports of cmake/WindowsMex.cmake; the target
#               windows_mex builds every one
# For the standalone and the Windows host the sources are compiled once, into
# the object library <name>_gateway, which the Windows tests also link with
# their stand-in host.  The global property VELO_EXTENSIONS lists every
# extension, VELO_GATEWAYS those that have a <name>_gateway.
#
# SOURCES     the extension's own sources: its gateway, which defines
#             mexFunction
# LIBRARIES   the modules the gateway calls (for example numbra,
#             input_checks); each module velo_add_host_library made is
#             linked in its build for the host
#             Without SOURCES and LIBRARIES both come from the section
#             "[extension <name>]" of source_lists.txt: its paths are the
#             sources, its other entries the modules.  The shipped
#             extensions are made so; SOURCES and LIBRARIES are for tools
#             that are not shipped (the benchmarks' empty_mex).
# HOSTS       only these of the build's hosts (default: all of them)
# NO_INSTALL  keeps the MEX file out of `cmake --install` (a tool's, such as
#             the benchmarks' empty_mex)
#
# The help file <name>/<name>.m, where it exists, is copied beside the Octave
# MEX file, so that `help <name>` shows it, and installed with it into
# ${VELO_INSTALL_MEXDIR}.
#
# A new extension is a section of source_lists.txt and one line here:
#   velo_add_extension(lut_lookup)
function(velo_add_extension name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "NO_INSTALL" "" "SOURCES;LIBRARIES;HOSTS")
  if(NOT arg_SOURCES AND NOT arg_LIBRARIES)
    velo_source_list("extension ${name}" entries)
    foreach(entry IN LISTS entries)
      if(entry MATCHES "/")
        list(APPEND arg_SOURCES ${CMAKE_SOURCE_DIR}/${entry})
      else()
        list(APPEND arg_LIBRARIES ${entry})
      endif()
    endforeach()
  endif()
  set_property(GLOBAL APPEND PROPERTY VELO_EXTENSIONS ${name})
  set(hosts ${VELO_HOSTS})
  if(arg_HOSTS)
    set(hosts)
    foreach(host IN LISTS arg_HOSTS)
      if(host IN_LIST VELO_HOSTS)
        list(APPEND hosts ${host})
      endif()
    endforeach()
  endif()

  if("standalone" IN_LIST hosts OR "windows" IN_LIST hosts)
    add_library(${name}_gateway OBJECT ${arg_SOURCES})
    target_link_libraries(${name}_gateway PUBLIC ${arg_LIBRARIES} mexhost PRIVATE velo_warnings)
    set_property(GLOBAL APPEND PROPERTY VELO_GATEWAYS ${name})
  endif()

  if("standalone" IN_LIST hosts)
    add_library(${name}_standalone STATIC)
    # The host after the modules, whose objects call it.
    target_link_libraries(${name}_standalone PUBLIC ${name}_gateway ${arg_LIBRARIES} mexhost_standalone)
  endif()

  if("windows" IN_LIST hosts)
    add_library(${name}_windows MODULE
      ${VELO_MEXHOST_WINDOWS_DIR}/mex_strings.rc
      ${VELO_MEXHOST_WINDOWS_DIR}/mexfunction_${VELO_WINDOWS_ARCH}.def)
    target_link_libraries(${name}_windows PRIVATE ${name}_gateway ${arg_LIBRARIES} mexhost_windows)
    add_dependencies(${name}_windows velo_host_imports)
    # libgcc and libstdc++ linked in: the DLL imports no compiler runtime.
    target_link_options(${name}_windows PRIVATE -static)
    set_target_properties(${name}_windows PROPERTIES
      OUTPUT_NAME ${name} PREFIX "" SUFFIX ${VELO_WINDOWS_MEX_SUFFIX}
      LIBRARY_OUTPUT_DIRECTORY ${VELO_MEX_DIR})
    add_dependencies(windows_mex ${name}_windows)
  endif()

  set(help ${CMAKE_SOURCE_DIR}/${name}/${name}.m)
  if("octave" IN_LIST hosts)
    add_library(${name}_octave MODULE ${arg_SOURCES})
    target_link_libraries(${name}_octave PRIVATE ${arg_LIBRARIES} mexhost_octave velo_warnings)
    set_target_properties(${name}_octave PROPERTIES VELO_REAL_HOST octave
      OUTPUT_NAME ${name} PREFIX "" SUFFIX ".mex"
      LIBRARY_OUTPUT_DIRECTORY ${VELO_MEX_DIR})
    if(NOT arg_NO_INSTALL)
      install(TARGETS ${name}_octave LIBRARY DESTINATION ${VELO_INSTALL_MEXDIR})
    endif()
    # The help file beside the MEX file: `help <name>` shows it, the call
    # runs the MEX file.  Copied again whenever it changes, relinked or not.
    if(EXISTS ${help})
      add_custom_command(OUTPUT ${VELO_MEX_DIR}/${name}.m
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${help} ${VELO_MEX_DIR}/${name}.m
        DEPENDS ${help})
      add_custom_target(${name}_help ALL DEPENDS ${VELO_MEX_DIR}/${name}.m)
      add_dependencies(${name}_octave ${name}_help)
      if(NOT arg_NO_INSTALL)
        install(FILES ${help} DESTINATION ${VELO_INSTALL_MEXDIR})
      endif()
    endif()
  endif()

  if("matlab" IN_LIST hosts)
    # matlab_add_mex links with the plain signature of target_link_libraries,
    # so everything is passed through LINK_TO.
    matlab_add_mex(NAME ${name}_matlab SRC ${arg_SOURCES} OUTPUT_NAME ${name}
      LINK_TO ${arg_LIBRARIES} mexhost_matlab velo_warnings)
    set_target_properties(${name}_matlab PROPERTIES VELO_REAL_HOST matlab
      LIBRARY_OUTPUT_DIRECTORY ${VELO_MEX_DIR}/matlab)
  endif()
endfunction()
