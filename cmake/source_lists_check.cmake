# Proves the source check fires (run by CTest as source_lists_check, in script mode):
#   cmake -DSOURCE_DIR=<sources> -DWORK_DIR=<scratch> -DGENERATOR=<generator> -P source_lists_check.cmake
# Configures a copy of the sources three times: as it is (must pass), with a stray
# formats/pcx_reader.cpp (must fail naming it) and with a file in two lists (must fail naming it).
include(${SOURCE_DIR}/cmake/sources.cmake)  # for TC_CODE_FOLDERS

set(copy ${WORK_DIR}/src)
set(build ${WORK_DIR}/build)
file(REMOVE_RECURSE ${copy})
file(MAKE_DIRECTORY ${copy})
file(COPY ${SOURCE_DIR}/CMakeLists.txt ${SOURCE_DIR}/cmake DESTINATION ${copy})
foreach(folder IN LISTS TC_CODE_FOLDERS)
  if(IS_DIRECTORY ${SOURCE_DIR}/${folder})
    file(COPY ${SOURCE_DIR}/${folder} DESTINATION ${copy})
  endif()
endforeach()

# Configures the copy; fails this script unless the outcome is as expected.
function(configure_copy what expect_ok pattern)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${copy} -B ${build} -G ${GENERATOR}
                          -DTC_BUILD_TESTS=OFF -DTC_BUILD_UI=OFF
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(log "${out}${err}")
  if(expect_ok AND NOT rc EQUAL 0)
    message(FATAL_ERROR "${what}: the configure failed, but should pass:\n${log}")
  endif()
  if(NOT expect_ok AND rc EQUAL 0)
    message(FATAL_ERROR "${what}: the configure passed, but should fail")
  endif()
  if(pattern AND NOT log MATCHES "${pattern}")
    message(FATAL_ERROR "${what}: the configure output does not match \"${pattern}\":\n${log}")
  endif()
  message(STATUS "${what}: as expected")
endfunction()

configure_copy("the sources as they are" TRUE "")

file(WRITE ${copy}/formats/pcx_reader.cpp "// not in any list\n")
configure_copy("a stray formats/pcx_reader.cpp" FALSE
               "formats/pcx_reader\\.cpp is in no source list.*formats/ are listed for")
file(REMOVE ${copy}/formats/pcx_reader.cpp)

file(APPEND ${copy}/cmake/targets.cmake "tc_module(listed_twice SOURCES formats/diagnostics.cpp)\n")
configure_copy("formats/diagnostics.cpp in two lists" FALSE
               "formats/diagnostics\\.cpp is listed twice: for tc_diagnostics SOURCES")
file(REMOVE_RECURSE ${WORK_DIR})
