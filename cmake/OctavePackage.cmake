# OctavePackage.cmake -- the toolkit as an Octave package:
# ${CMAKE_BINARY_DIR}/velotoolkit-<version>.tar.gz, which `pkg install`
# builds with mkoctfile and a C++ compiler alone (no CMake, no build tree).
#
# What the package holds comes from source_lists.txt (cmake/SourceLists.cmake),
# the list the build and build_mex.m read too:
#   - every extension of a section "[extension NAME]" for which the Octave
#     MEX target NAME_octave exists, with its help file NAME/NAME.m;
#   - the program FUZGRID;
#   - the toolkit's functions (section [toolkit]) and the examples
#     (section [examples]).
# An extension's sources are those of its section, modules expanded; the
# configuration stops when they differ from what its target compiles (the
# target and the static, object and interface libraries it links), so the
# package cannot ship another set than the build's.  Its include folders,
# definitions and options are those the targets are compiled with.  Of the
# options, the package's Makefile keeps the ones that fix the arithmetic
# (the language standard, -ffp-contract, the fast-math switches), so
# `pkg install` computes the same bits as this build.
#
# The version is the project's (project(... VERSION ...)): it names the
# tarball and goes into DESCRIPTION, NEWS and CITATION.
#
# The file runs in two ways.  Included by CMakeLists.txt it writes the
# manifest of the targets (file(GENERATE), so generator expressions are
# resolved) and adds the target octave_package, which runs this same file
# as a script (cmake -P): the script assembles the package folder from the
# manifest and the templates in package/, and packs it.

if(NOT CMAKE_SCRIPT_MODE_FILE)
include(${CMAKE_CURRENT_LIST_DIR}/SourceLists.cmake)

# ---------------------------------------------------------------------------
# Configure time: the manifest and the target.
# ---------------------------------------------------------------------------

# The non-imported targets whose sources are compiled into <target>: the
# target itself and, recursively, the static, object and interface
# libraries it links; of a module built per host (velo_add_host_library),
# its Octave build.  Appended to the list named by <out>.
function(_velo_package_targets target out)
  set(found ${${out}})
  if(target IN_LIST found)
    return()
  endif()
  list(APPEND found ${target})
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(libraries ${target} ${property})
    if(NOT libraries)
      continue()
    endif()
    foreach(library IN LISTS libraries)
      if(library MATCHES "^\\$<LINK_ONLY:(.+)>$")
        set(library ${CMAKE_MATCH_1})
      endif()
      if(NOT TARGET ${library})
        continue()
      endif()
      get_target_property(per_host ${library} VELO_BUILT_PER_HOST)
      if(per_host)
        set(library ${library}_octave)
      endif()
      get_target_property(imported ${library} IMPORTED)
      get_target_property(type ${library} TYPE)
      if(NOT imported AND type MATCHES "^(STATIC|OBJECT|INTERFACE)_LIBRARY$")
        _velo_package_targets(${library} found)
      endif()
    endforeach()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The absolute names of the source files of <target> (its own SOURCES, and
# the sources behind $<TARGET_OBJECTS:...> entries), into <out>.
function(_velo_package_target_sources target out)
  get_target_property(type ${target} TYPE)
  set(result)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(base ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      if(source MATCHES "^\\$<TARGET_OBJECTS:([^>]+)>$")
        _velo_package_target_sources(${CMAKE_MATCH_1} objects)
        list(APPEND result ${objects})
      elseif(source MATCHES "\\$<")
        message(FATAL_ERROR "OctavePackage: target ${target} lists the source '${source}', "
          "a generator expression the package cannot follow")
      else()
        get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${base}")
        list(APPEND result ${source})
      endif()
    endforeach()
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# The manifest entry of <unit> (an extension's or the program's name),
# built from <target>, appended to the variable named <text>.
function(_velo_package_unit unit target text)
  set(targets)
  _velo_package_targets(${target} targets)
  set(sources)
  set(includes)
  set(definitions)
  foreach(member IN LISTS targets)
    _velo_package_target_sources(${member} member_sources)
    list(APPEND sources ${member_sources})
    list(APPEND includes "$<TARGET_PROPERTY:${member},INCLUDE_DIRECTORIES>")
    list(APPEND definitions "$<TARGET_PROPERTY:${member},COMPILE_DEFINITIONS>")
  endforeach()
  list(REMOVE_DUPLICATES sources)
  if(NOT unit STREQUAL "FUZGRID")
    _velo_package_listed_sources(${unit} listed)
    set(compiled ${sources})
    list(SORT compiled)
    list(SORT listed)
    if(NOT compiled STREQUAL listed)
      message(FATAL_ERROR "OctavePackage: the section [extension ${unit}] of source_lists.txt lists "
        "${listed}; its target compiles ${compiled}")
    endif()
  endif()
  string(APPEND ${text}
    "set(${unit}_SOURCES \"${sources}\")\n"
    "set(${unit}_INCLUDES \"${includes}\")\n"
    "set(${unit}_DEFINITIONS \"${definitions}\")\n"
    "set(${unit}_OPTIONS \"$<TARGET_PROPERTY:${target},COMPILE_OPTIONS>\")\n"
    "set(${unit}_FEATURES \"$<TARGET_PROPERTY:${target},COMPILE_FEATURES>\")\n")
  set(${text} "${${text}}" PARENT_SCOPE)
endfunction()

# The absolute names of the sources the section "[extension <unit>]" of
# source_lists.txt gives, its modules expanded, into <out>.
function(_velo_package_listed_sources unit out)
  velo_source_list("extension ${unit}" entries)
  set(result)
  foreach(entry IN LISTS entries)
    if(entry MATCHES "/")
      list(APPEND result ${CMAKE_SOURCE_DIR}/${entry})
    else()
      velo_source_list(${entry} module)
      list(TRANSFORM module PREPEND ${CMAKE_SOURCE_DIR}/)
      list(APPEND result ${module})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(velo_add_octave_package)
  set(extensions)
  velo_source_list_sections(extension listed)
  foreach(name IN LISTS listed)
    if(EXISTS ${CMAKE_SOURCE_DIR}/${name}/${name}.m AND TARGET ${name}_octave)
      list(APPEND extensions ${name})
    endif()
  endforeach()
  if(NOT extensions OR NOT TARGET FUZGRID)
    return()
  endif()

  set(manifest "set(VELO_PACKAGE_EXTENSIONS \"${extensions}\")\nset(VELO_PACKAGE_PROGRAMS FUZGRID)\n")
  foreach(name IN LISTS extensions)
    _velo_package_unit(${name} ${name}_octave manifest)
  endforeach()
  _velo_package_unit(FUZGRID FUZGRID manifest)
  set(manifest_file ${CMAKE_BINARY_DIR}/package/manifest.cmake)
  file(GENERATE OUTPUT ${manifest_file} CONTENT "${manifest}")

  set(tarball ${CMAKE_BINARY_DIR}/${PROJECT_NAME}-${PROJECT_VERSION}.tar.gz)
  # Assembled afresh on every build (it takes well under a second), so a
  # changed source, help text or toolkit function is always in the tarball.
  # With the tests on, every build makes it, as the package check needs it.
  set(all)
  if(VELO_BUILD_TESTS)
    set(all ALL)
  endif()
  add_custom_target(octave_package ${all}
    COMMAND ${CMAKE_COMMAND}
      -DVELO_PACKAGE_NAME=${PROJECT_NAME}
      -DVELO_PACKAGE_VERSION=${PROJECT_VERSION}
      -DVELO_PACKAGE_SOURCE_DIR=${CMAKE_SOURCE_DIR}
      -DVELO_PACKAGE_MANIFEST=${manifest_file}
      -DVELO_PACKAGE_STAGE=${CMAKE_BINARY_DIR}/package
      -DVELO_PACKAGE_TARBALL=${tarball}
      -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    COMMENT "Octave package ${tarball}"
    VERBATIM)
  # The package as a user gets it: installed by pkg into a throwaway prefix
  # and checked against this build (tests/package).
  if(VELO_BUILD_TESTS AND OCTAVE_CLI)
    add_test(NAME package.check_package
      COMMAND ${CMAKE_SOURCE_DIR}/tests/package/check_package.sh
        ${tarball} ${PROJECT_VERSION} ${VELO_MEX_DIR} $<TARGET_FILE:FUZGRID>)
  endif()
endfunction()

return()
endif()

# ---------------------------------------------------------------------------
# Script mode: assemble the package folder and pack it.
# ---------------------------------------------------------------------------

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/SourceLists.cmake)
include(${VELO_PACKAGE_MANIFEST})
set(top ${VELO_PACKAGE_NAME}-${VELO_PACKAGE_VERSION})
set(root ${VELO_PACKAGE_STAGE}/${top})
set(templates ${VELO_PACKAGE_SOURCE_DIR}/package)
file(REMOVE_RECURSE ${root})
file(MAKE_DIRECTORY ${root}/src ${root}/inst)

# The path of <file> below the source tree, into <out>; a file outside it
# cannot be shipped.
function(_velo_package_relative file out)
  file(RELATIVE_PATH relative ${VELO_PACKAGE_SOURCE_DIR} ${file})
  if(relative MATCHES "^\\.\\.")
    message(FATAL_ERROR "OctavePackage: ${file} lies outside the source tree")
  endif()
  set(${out} ${relative} PARENT_SCOPE)
endfunction()

# Copies the headers of <folder> (below the source tree) into src/<folder>.
function(_velo_package_copy_headers folder)
  file(GLOB headers ${VELO_PACKAGE_SOURCE_DIR}/${folder}/*.h)
  if(headers)
    file(COPY ${headers} DESTINATION ${root}/src/${folder})
  endif()
endfunction()

# The lines of the Makefile that describe <unit>: its sources below src/,
# its preprocessor flags and its arithmetic options.
function(_velo_package_unit_lines unit out)
  set(sources)
  foreach(source IN LISTS ${unit}_SOURCES)
    _velo_package_relative(${source} relative)
    get_filename_component(folder ${relative} DIRECTORY)
    file(COPY ${source} DESTINATION ${root}/src/${folder})
    _velo_package_copy_headers("${folder}")
    if(relative MATCHES "\\.cpp$")
      list(APPEND sources ${relative})
    endif()
  endforeach()

  set(cppflags)
  foreach(include IN LISTS ${unit}_INCLUDES)
    # An interface library that carries no include folder gives an empty entry.
    if(include STREQUAL "")
      continue()
    endif()
    file(RELATIVE_PATH relative ${VELO_PACKAGE_SOURCE_DIR} ${include})
    # The tree's root is src/ itself, where the Makefile runs.
    if(relative STREQUAL "")
      set(relative .)
    endif()
    # Folders outside the tree are the host's (Octave's headers): mkoctfile
    # supplies its own.
    if(NOT relative MATCHES "^\\.\\." AND NOT "-I${relative}" IN_LIST cppflags)
      _velo_package_copy_headers("${relative}")
      list(APPEND cppflags "-I${relative}")
    endif()
  endforeach()
  foreach(definition IN LISTS ${unit}_DEFINITIONS)
    # VELO_HOST_FREE only guards the host-free modules' own compiles
    # (velo_add_host_free_library); the package compiles every source of a
    # unit with the same flags.
    if(definition STREQUAL "VELO_HOST_FREE")
      continue()
    endif()
    if(NOT definition STREQUAL "" AND NOT "-D${definition}" IN_LIST cppflags)
      list(APPEND cppflags "-D${definition}")
    endif()
  endforeach()

  # The language standard the build asks for (target_compile_features).
  set(standard)
  foreach(feature IN LISTS ${unit}_FEATURES)
    if(feature MATCHES "^cxx_std_([0-9]+)$")
      set(standard ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(exact -std=c++${standard})
  foreach(option IN LISTS ${unit}_OPTIONS)
    if(option MATCHES "^-ffp-contract=|^-f(no-)?(fast-math|unsafe-math-optimizations|associative-math|reciprocal-math|finite-math-only|signed-zeros|trapping-math|rounding-math|excess-precision)")
      list(APPEND exact ${option})
    endif()
  endforeach()
  if(NOT standard OR NOT "-ffp-contract=off" IN_LIST exact)
    message(FATAL_ERROR "OctavePackage: ${unit} is not built with a fixed C++ standard and "
      "-ffp-contract=off; the package would not compute the same bits")
  endif()

  list(JOIN sources " \\\n  " sources)
  list(JOIN cppflags " " cppflags)
  list(JOIN exact " " exact)
  set(${out} "${unit}_SOURCES = \\\n  ${sources}\n${unit}_CPPFLAGS = ${cppflags}\n${unit}_EXACT = ${exact}\n"
    PARENT_SCOPE)
endfunction()

# --- src/: the sources and the Makefile ---------------------------------------
list(JOIN VELO_PACKAGE_EXTENSIONS " " extension_names)
list(JOIN VELO_PACKAGE_PROGRAMS " " program_names)
set(PACKAGE_LISTS "EXTENSIONS = ${extension_names}\nPROGRAMS = ${program_names}\n")
foreach(unit IN LISTS VELO_PACKAGE_EXTENSIONS VELO_PACKAGE_PROGRAMS)
  _velo_package_unit_lines(${unit} lines)
  string(APPEND PACKAGE_LISTS "\n${lines}")
endforeach()
configure_file(${templates}/Makefile.in ${root}/src/Makefile @ONLY)

# --- The help files and the functions ------------------------------------------
# An extension's help file travels in src/<name>/; post_install.m puts it
# beside the MEX file, where `help` and `lookfor` find it and where it
# cannot shadow the MEX file on the path.
set(functions)
foreach(name IN LISTS VELO_PACKAGE_EXTENSIONS)
  file(COPY ${VELO_PACKAGE_SOURCE_DIR}/${name}/${name}.m DESTINATION ${root}/src/${name})
  list(APPEND functions ${VELO_PACKAGE_SOURCE_DIR}/${name}/${name}.m)
endforeach()
velo_source_list(toolkit toolkit_functions)
list(TRANSFORM toolkit_functions PREPEND ${VELO_PACKAGE_SOURCE_DIR}/)
if(toolkit_functions)
  file(COPY ${toolkit_functions} DESTINATION ${root}/inst)
endif()
velo_source_list(toolkit_private toolkit_private)
list(TRANSFORM toolkit_private PREPEND ${VELO_PACKAGE_SOURCE_DIR}/)
if(toolkit_private)
  file(COPY ${toolkit_private} DESTINATION ${root}/inst/private)
endif()

# The examples, to run after pkg load: in the package's doc/examples/.
velo_source_list(examples examples)
list(TRANSFORM examples PREPEND ${VELO_PACKAGE_SOURCE_DIR}/)
if(examples)
  file(COPY ${examples} DESTINATION ${root}/doc/examples)
endif()

# The one-line summary of a function file: its H1 line, the first comment
# line ("% NAME  Summary." or "%NAME Summary.", indented or not), without
# the name.
function(_velo_package_summary file out)
  file(STRINGS ${file} lines LIMIT_COUNT 1 REGEX "^[ \t]*%")
  string(REGEX REPLACE "^[ \t]*%+[ \t]*[A-Za-z0-9_]+[ \t]*" "" summary "${lines}")
  string(STRIP "${summary}" summary)
  if(summary STREQUAL "")
    message(FATAL_ERROR "OctavePackage: ${file} has no H1 line (% NAME  One sentence.)")
  endif()
  set(${out} "${summary}" PARENT_SCOPE)
endfunction()

# velotoolkit.m (`help velotoolkit`: Octave looks a package name up as a
# function, not as its folder) and INDEX (`pkg describe`): every shipped function with
# its summary, by category.
set(CONTENTS_SECTIONS)
set(INDEX_CATEGORIES)
foreach(category IN ITEMS "functions;Vehicle model and range sensors (compiled)"
                          "toolkit_functions;Toolkit functions")
  list(GET category 0 files)
  list(GET category 1 title)
  if(NOT ${files})
    continue()
  endif()
  string(APPEND CONTENTS_SECTIONS "%\n% ${title}:\n")
  string(APPEND INDEX_CATEGORIES "${title}\n")
  foreach(file IN LISTS ${files})
    get_filename_component(name ${file} NAME_WE)
    _velo_package_summary(${file} summary)
    string(LENGTH "${name}" length)
    math(EXPR padding "18 - ${length}")
    if(padding LESS 1)
      set(padding 1)
    endif()
    string(REPEAT " " ${padding} pad)
    string(APPEND CONTENTS_SECTIONS "%   ${name}${pad}- ${summary}\n")
    string(APPEND INDEX_CATEGORIES " ${name}\n")
  endforeach()
endforeach()

set(VERSION ${VELO_PACKAGE_VERSION})
string(TIMESTAMP DATE "%Y-%m-%d" UTC)
string(TIMESTAMP YEAR "%Y" UTC)
configure_file(${templates}/velotoolkit.m.in ${root}/inst/velotoolkit.m @ONLY)
configure_file(${templates}/INDEX.in ${root}/INDEX @ONLY)

# --- Description, licence, history, citation, install, load and unload hooks --
configure_file(${templates}/DESCRIPTION.in ${root}/DESCRIPTION @ONLY)
configure_file(${templates}/NEWS.in ${root}/NEWS @ONLY)
configure_file(${templates}/CITATION.in ${root}/CITATION @ONLY)
configure_file(${VELO_PACKAGE_SOURCE_DIR}/LICENSE ${root}/COPYING COPYONLY)
configure_file(${templates}/post_install.m ${root}/post_install.m COPYONLY)
configure_file(${templates}/PKG_ADD ${root}/inst/PKG_ADD COPYONLY)
configure_file(${templates}/PKG_DEL ${root}/inst/PKG_DEL COPYONLY)

file(REMOVE ${VELO_PACKAGE_TARBALL})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar czf ${VELO_PACKAGE_TARBALL} ${top}
  WORKING_DIRECTORY ${VELO_PACKAGE_STAGE} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "OctavePackage: packing ${VELO_PACKAGE_TARBALL} failed: ${status}")
endif()
