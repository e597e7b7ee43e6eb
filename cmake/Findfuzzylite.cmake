# Findfuzzylite.cmake -- the fuzzylite library (Debian's libfuzzylite-dev),
# the peer that the benchmarks and the tests of the .fll export compare the
# fuzzy controller with.
#
# Sets fuzzylite_FOUND and defines the IMPORTED target fuzzylite::fuzzylite,
# whose headers are a system include folder: they are not ours to keep free
# of warnings.
find_path(FUZZYLITE_INCLUDE_DIR fl/Headers.h)
find_library(FUZZYLITE_LIBRARY fuzzylite)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(fuzzylite REQUIRED_VARS FUZZYLITE_LIBRARY FUZZYLITE_INCLUDE_DIR)
if(fuzzylite_FOUND AND NOT TARGET fuzzylite::fuzzylite)
  add_library(fuzzylite::fuzzylite UNKNOWN IMPORTED)
  set_target_properties(fuzzylite::fuzzylite PROPERTIES
    IMPORTED_LOCATION ${FUZZYLITE_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${FUZZYLITE_INCLUDE_DIR})
endif()
