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
install(FILES ${CMAKE_SOURCE_DIR}/docs/trackconv.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/resources/completion/trackconv
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trackconv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Race track converters between Tarrock 2 and Belvane")
set(CPACK_PACKAGE_CONTACT "trackconv maintainers <trackconv@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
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
