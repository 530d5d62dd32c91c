# Installation and the Debian package: the three programs in bin/, the desktop entries and icons
# of the two desktop programs, the man page and the bash completion of trackconv.
include(GNUInstallDirs)

install(TARGETS trackconv RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(program t2toblv2 BLV2TOT2)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/${program}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    string(TOLOWER ${program} icon)
    install(FILES ${CMAKE_SOURCE_DIR}/resources/ui/${icon}.xpm DESTINATION ${CMAKE_INSTALL_DATADIR}/pixmaps)
  endif()
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/resources/completion/trackconv
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# The manual pages and the changelog are installed compressed, as Debian keeps them; gzip -n
# leaves the name and time out, so the same text gives the same bytes.
set(man_pages trackconv)
foreach(program t2toblv2 BLV2TOT2)
  if(TARGET ${program})
    list(APPEND man_pages ${program})
  endif()
endforeach()
set(compressed)
foreach(page IN LISTS man_pages)
  set(source ${CMAKE_SOURCE_DIR}/docs/${page}.1)
  set(gz ${CMAKE_BINARY_DIR}/package-files/${page}.1.gz)
  add_custom_command(OUTPUT ${gz} COMMAND gzip -9n -c ${source} > ${gz} DEPENDS ${source}
                     COMMENT "Compressing the manual page ${page}(1)")
  list(APPEND compressed ${gz})
  install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
set(changelog_gz ${CMAKE_BINARY_DIR}/package-files/changelog.gz)
add_custom_command(OUTPUT ${changelog_gz}
                   COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/cmake/package/changelog > ${changelog_gz}
                   DEPENDS ${CMAKE_SOURCE_DIR}/cmake/package/changelog COMMENT "Compressing the changelog")
add_custom_target(package_files ALL DEPENDS ${compressed} ${changelog_gz})
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/package-files)
install(FILES ${changelog_gz} ${CMAKE_SOURCE_DIR}/cmake/package/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/trackconv)

# The programs hardened as Debian builds its own: checked string and memory calls, a stack
# protector, and the relocations bound and made read-only before the program starts. Every
# library and program of the build gets it (fortified calls need every object compiled so); the
# fuzz build keeps its sanitizers to themselves, and a Debug build has no optimiser to fortify.
function(tc_harden folder)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      target_compile_options(${target} PRIVATE -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -fstack-protector-strong)
    endif()
    if(type STREQUAL EXECUTABLE)
      target_link_options(${target} PRIVATE -Wl,-z,relro -Wl,-z,now)
    endif()
  endforeach()
  get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS folders)
    tc_harden(${sub})
  endforeach()
endfunction()
if(NOT TC_BUILD_FUZZ AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  tc_harden(${CMAKE_SOURCE_DIR})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trackconv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "race track converters between Tarrock 2 and Belvane")
set(CPACK_PACKAGE_DESCRIPTION [=[Converts the race tracks of two 1990s racing simulations, the stock-car game
Tarrock 2 and the open-wheel game Belvane, in both directions: objects,
textures, palettes, sprites, settings, racing lines, lap records and the
season calendar. trackconv is the command-line tool (conversions of one track
or many, and list, extract, check and preview of track archives); t2toblv2
and BLV2TOT2 are the two desktop programs.]=])
set(CPACK_PACKAGE_CONTACT "trackconv maintainers <trackconv@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The programs as Debian ships programs: without their debugging symbols, and control files
# with the permissions dpkg expects.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The runtime packages of Debian 12 that the programs link against.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
if(TARGET t2toblv2 OR TARGET BLV2TOT2)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libqt6core6, libqt6gui6, libqt6widgets6")
endif()
include(CPack)

# The package installed into a scratch root runs its own demo (only where dpkg-deb exists).
find_program(DPKG_DEB dpkg-deb)
if(TC_BUILD_TESTS AND DPKG_DEB)
  add_test(NAME package_installs_and_runs_demo
           COMMAND ${CMAKE_SOURCE_DIR}/scripts/package-test ${CMAKE_BINARY_DIR})
  set_tests_properties(package_installs_and_runs_demo PROPERTIES LABELS package)
endif()
