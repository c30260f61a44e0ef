# Runs inside `cmake --install`, after the program is copied (see TalliveroInstall.cmake).
# CMAKE_INSTALL_PREFIX is the prefix of this install; DESTDIR, when set, stages it elsewhere.

set(_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(_program "${CMAKE_INSTALL_PREFIX}/${TALLIVERO_INSTALL_PROGRAM_DIR}/tallivero")

# The installed copy loses its debug information (most of a build's size); the build's own
# program keeps it. `cmake --install --strip` has stripped it already.
if(TALLIVERO_STRIP AND NOT CMAKE_INSTALL_DO_STRIP)
  message(STATUS "Stripping: $ENV{DESTDIR}${_program}")
  execute_process(COMMAND "${TALLIVERO_STRIP}" "$ENV{DESTDIR}${_program}"
    RESULT_VARIABLE _status ERROR_VARIABLE _error)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "Stripping $ENV{DESTDIR}${_program} failed: ${_error}")
  endif()
endif()

# A relative link, so that the prefix can be moved or staged as a whole.
file(RELATIVE_PATH _link_target "/prefix/${TALLIVERO_INSTALL_BINDIR}"
  "/prefix/${TALLIVERO_INSTALL_PROGRAM_DIR}/tallivero")
set(_bin "${_root}/${TALLIVERO_INSTALL_BINDIR}")
message(STATUS "Installing: ${_bin}/tallivero -> ${_link_target}")
file(MAKE_DIRECTORY "${_bin}")
file(CREATE_LINK "${_link_target}" "${_bin}/tallivero" SYMBOLIC)

# The menu entry starts the program by its absolute path under the prefix, quoted as the desktop
# entry format asks: inside double quotes \ " ` $ take a backslash, then the value escapes every
# backslash once more, and a % is written %%.
set(_quoted "${_program}")
string(REPLACE "\\" "\\\\" _quoted "${_quoted}")
string(REPLACE "\"" "\\\"" _quoted "${_quoted}")
string(REPLACE "`" "\\`" _quoted "${_quoted}")
string(REPLACE "$" "\\$" _quoted "${_quoted}")
string(REPLACE "\\" "\\\\" _quoted "${_quoted}")
string(REPLACE "%" "%%" _quoted "${_quoted}")
file(READ "${TALLIVERO_DESKTOP_ENTRY}" _entry)
string(REGEX REPLACE "\nExec=[^\n]*" "\nExec=\"${_quoted}\" %f" _entry "${_entry}")
set(_generated "${TALLIVERO_GENERATED_DIR}/tallivero.desktop")
file(WRITE "${_generated}" "${_entry}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${TALLIVERO_INSTALL_DATADIR}/applications"
  TYPE FILE FILES "${_generated}")
