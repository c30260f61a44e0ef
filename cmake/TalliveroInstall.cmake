# What `cmake --install` puts under the prefix, after the freedesktop conventions:
#   lib/tallivero/tallivero            the program, stripped, with its help documents beside it
#   lib/tallivero/tallivero-decoder    its picture helper, stripped too
#   bin/tallivero                      a relative link to the program
#   share/applications/tallivero.desktop  the menu entry; it starts the program by its absolute
#                                      path, so it works whether or not the prefix is on PATH
#   share/icons/hicolor/scalable/apps/tallivero.svg
#   share/mime/packages/tallivero.xml  the project file type (.tlq)
# An install straight into a prefix then registers the file type and the menu entry there
# (cmake/TalliveroInstallRegister.cmake), so that a double-clicked project opens in the program.

set_target_properties(tallivero PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TALLIVERO_PROGRAM_DIR})
install(TARGETS tallivero tallivero-decoder RUNTIME DESTINATION ${TALLIVERO_INSTALL_PROGRAM_DIR})

# What the install-time scripts below need to know of this build.
install(CODE "
  set(TALLIVERO_INSTALL_PROGRAM_DIR \"${TALLIVERO_INSTALL_PROGRAM_DIR}\")
  set(TALLIVERO_INSTALL_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(TALLIVERO_INSTALL_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  set(TALLIVERO_STRIP \"${CMAKE_STRIP}\")
  set(TALLIVERO_DESKTOP_ENTRY \"${PROJECT_SOURCE_DIR}/resources/desktop/tallivero.desktop\")
  set(TALLIVERO_GENERATED_DIR \"${CMAKE_BINARY_DIR}/install-generated\")
")
# The stripped program, the link on the search path and the menu entry.
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/TalliveroInstallProgram.cmake)
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/tallivero.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/tallivero.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
# Last, once every file is in place.
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/TalliveroInstallRegister.cmake)
