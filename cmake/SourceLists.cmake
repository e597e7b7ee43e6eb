# SourceLists.cmake -- reads source_lists.txt, the one list of the modules'
# and the extensions' sources and of the toolkit's shipped files (its format
# is described at its top).  Included by CMakeLists.txt and, in script mode,
# by cmake/OctavePackage.cmake.
#
# velo_source_list(<section> <out>)
#   The entries of the section "[<section>]", in their order, into <out>;
#   an unknown section is an error, so a misspelt name cannot give an
#   empty build.
# velo_source_list_sections(<prefix> <out>)
#   The names that follow <prefix> in the sections "[<prefix> NAME]", in
#   their order (for example the extensions: prefix "extension").
#
# The file is a dependency of the configuration: an edit configures again.

set(VELO_SOURCE_LISTS_FILE ${CMAKE_CURRENT_LIST_DIR}/../source_lists.txt)
get_filename_component(VELO_SOURCE_LISTS_FILE ${VELO_SOURCE_LISTS_FILE} ABSOLUTE)
if(NOT CMAKE_SCRIPT_MODE_FILE)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VELO_SOURCE_LISTS_FILE})
endif()

# The sections, read once: _velo_section_names lists them, and the entries
# of each are in _velo_section_<index>.
function(_velo_read_source_lists)
  get_property(done GLOBAL PROPERTY _VELO_SOURCE_LISTS_READ)
  if(done)
    return()
  endif()
  file(STRINGS ${VELO_SOURCE_LISTS_FILE} lines)
  set(names)
  set(index -1)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    if(line MATCHES "^\\[([^]]+)\\]$")
      set(name "${CMAKE_MATCH_1}")
      if(name IN_LIST names)
        message(FATAL_ERROR "source_lists.txt: the section [${name}] appears twice")
      endif()
      list(APPEND names "${name}")
      math(EXPR index "${index} + 1")
      set_property(GLOBAL PROPERTY _VELO_SECTION_${index} "")
    elseif(index LESS 0 OR line MATCHES "[ \t]")
      message(FATAL_ERROR "source_lists.txt: '${line}' is not an entry of a section")
    else()
      set_property(GLOBAL APPEND PROPERTY _VELO_SECTION_${index} "${line}")
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY _VELO_SECTION_NAMES "${names}")
  set_property(GLOBAL PROPERTY _VELO_SOURCE_LISTS_READ TRUE)
endfunction()

function(velo_source_list section out)
  _velo_read_source_lists()
  get_property(names GLOBAL PROPERTY _VELO_SECTION_NAMES)
  list(FIND names "${section}" index)
  if(index LESS 0)
    message(FATAL_ERROR "source_lists.txt has no section [${section}]")
  endif()
  get_property(entries GLOBAL PROPERTY _VELO_SECTION_${index})
  set(${out} "${entries}" PARENT_SCOPE)
endfunction()

function(velo_source_list_sections prefix out)
  _velo_read_source_lists()
  get_property(names GLOBAL PROPERTY _VELO_SECTION_NAMES)
  set(found)
  foreach(name IN LISTS names)
    if(name MATCHES "^${prefix} (.+)$")
      list(APPEND found "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()
