# CLI11 for the Windows build. The parser is header-only, so the build machine's package serves
# both systems; its headers are copied into the build folder on their own, because adding the
# build machine's /usr/include would bring its C library headers in as well.
set(TC_CLI11_HEADERS /usr/include/CLI)
if(NOT EXISTS ${TC_CLI11_HEADERS}/CLI.hpp)
  set(CLI11_FOUND FALSE)
  set(CLI11_NOT_FOUND_MESSAGE "CLI11 headers not found in ${TC_CLI11_HEADERS} (Debian package libcli11-dev)")
  return()
endif()
if(NOT TARGET CLI11::CLI11)
  file(COPY ${TC_CLI11_HEADERS} DESTINATION ${CMAKE_BINARY_DIR}/cli11-include)
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${CMAKE_BINARY_DIR}/cli11-include)
endif()
set(CLI11_FOUND TRUE)
