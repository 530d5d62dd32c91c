# One library per module of the core, named tc_<name>, built from the files listed for it. Its
# fixture builders (tests/support) form tc_<name>_support and its tests test_<name>, so a module
# builds and tests on its own.
#
#   tc_module(<name> SOURCES <files> [WIN32_SOURCES <files>] [POSIX_SOURCES <files>]
#             [DEPS <modules>] [SUPPORT <files>]
#             [TESTS <files>] [WIN32_TESTS <files>] [POSIX_TESTS <files>] [TEST_DEPS <libs>])
#
# Files are named relative to the source root, each in exactly one list (see cmake/sources.cmake).
# WIN32_* files are built for Windows only, POSIX_* files everywhere else; both are listed on every
# system so the source check sees them.
function(tc_module name)
  cmake_parse_arguments(M "" ""
    "SOURCES;WIN32_SOURCES;POSIX_SOURCES;DEPS;SUPPORT;TESTS;WIN32_TESTS;POSIX_TESTS;TEST_DEPS" ${ARGN})
  set(lib tc_${name})
  if(NOT M_SOURCES)
    message(FATAL_ERROR "tc_module(${name}): no SOURCES")
  endif()
  tc_sources(srcs "${lib} SOURCES" ${M_SOURCES})
  tc_sources(win32_srcs "${lib} WIN32_SOURCES" ${M_WIN32_SOURCES})
  tc_sources(posix_srcs "${lib} POSIX_SOURCES" ${M_POSIX_SOURCES})
  tc_sources(support "${lib}_support SUPPORT" ${M_SUPPORT})
  tc_sources(tests "test_${name} TESTS" ${M_TESTS})
  tc_sources(win32_tests "test_${name} WIN32_TESTS" ${M_WIN32_TESTS})
  tc_sources(posix_tests "test_${name} POSIX_TESTS" ${M_POSIX_TESTS})
  if(WIN32)
    list(APPEND srcs ${win32_srcs})
    list(APPEND tests ${win32_tests})
  else()
    list(APPEND srcs ${posix_srcs})
    list(APPEND tests ${posix_tests})
  endif()

  set(deplibs)
  foreach(d IN LISTS M_DEPS)
    list(APPEND deplibs tc_${d})
  endforeach()
  add_library(${lib} STATIC ${srcs})
  target_include_directories(${lib} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${lib} PUBLIC ${deplibs})
  # The core keeps clear of shadowed names (a warning, as no build here treats warnings as errors).
  target_compile_options(${lib} PRIVATE -Wshadow)

  # Fixture builders: used by the tests and by the sample tracks.
  set(supportdeps)
  foreach(d IN LISTS M_DEPS)
    if(TARGET tc_${d}_support)
      list(APPEND supportdeps tc_${d}_support)
    endif()
  endforeach()
  if(support)
    add_library(${lib}_support STATIC ${support})
    target_include_directories(${lib}_support PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${lib}_support PUBLIC ${lib} ${supportdeps})
  else()
    add_library(${lib}_support INTERFACE)
    target_link_libraries(${lib}_support INTERFACE ${lib} ${supportdeps})
  endif()

  if(TC_BUILD_TESTS AND tests)
    add_executable(test_${name} ${tests})
    target_link_libraries(test_${name} PRIVATE ${lib}_support ${M_TEST_DEPS} GTest::gtest GTest::gtest_main)
    set_target_properties(test_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    if(CMAKE_CROSSCOMPILING)
      # Every start under the emulator costs time: one test per suite there.
      add_test(NAME test_${name} COMMAND test_${name})
      set_tests_properties(test_${name} PROPERTIES LABELS ${name})
    else()
      gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS ${name})
    endif()
  endif()
endfunction()
