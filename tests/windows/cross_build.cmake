# cross_build.cmake -- configures and builds one cross build of the toolkit.
#
#   cmake -DSOURCE_DIR=<tree> -DBUILD_DIR=<folder> -DTOOLCHAIN=<toolchain file>
#         [-DOPTIONS=<-Dx=y;...>] -DTARGETS=<target;...> [-DJOBS=<n>]
#         -P cross_build.cmake
#
# Fails, with the tool's output, when the configure or any target's build fails.
foreach(required IN ITEMS SOURCE_DIR BUILD_DIR TOOLCHAIN TARGETS)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "cross_build.cmake: ${required} not given")
  endif()
endforeach()
if(NOT JOBS)
  set(JOBS 2)
endif()

execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR}
    -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DCMAKE_BUILD_TYPE=Release ${OPTIONS}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring ${BUILD_DIR} failed")
endif()

execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --parallel ${JOBS} --target ${TARGETS}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "building ${TARGETS} in ${BUILD_DIR} failed")
endif()
