# What `cmake --install` puts under the prefix, after the freedesktop conventions:
#   lib/tallivero/tallivero            the program, with its help documents beside it
#   bin/tallivero                      a relative link to the program
#   share/applications/tallivero.desktop
#   share/icons/hicolor/scalable/apps/tallivero.svg
#   share/mime/packages/tallivero.xml  the project file type (.tlq)
# Menus, icon caches and the MIME database are refreshed by the desktop or the package manager
# (update-desktop-database, gtk-update-icon-cache, update-mime-database), not here.

set_target_properties(tallivero PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TALLIVERO_PROGRAM_DIR})
install(TARGETS tallivero RUNTIME DESTINATION ${TALLIVERO_INSTALL_PROGRAM_DIR})

file(RELATIVE_PATH _tallivero_link_target
  /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${TALLIVERO_INSTALL_PROGRAM_DIR}/tallivero)
install(CODE "
  set(_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  message(STATUS \"Installing: \${_bin}/tallivero -> ${_tallivero_link_target}\")
  file(MAKE_DIRECTORY \"\${_bin}\")
  file(CREATE_LINK \"${_tallivero_link_target}\" \"\${_bin}/tallivero\" SYMBOLIC)
")

install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/tallivero.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/tallivero.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/tallivero.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
