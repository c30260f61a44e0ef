# Runs inside `cmake --install`, after the program is copied (see TalliveroInstall.cmake).
# CMAKE_INSTALL_PREFIX is the prefix of this install; DESTDIR, when set, stages it elsewhere.

set(_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(_program "${CMAKE_INSTALL_PREFIX}/${TALLIVERO_INSTALL_PROGRAM_DIR}/tallivero")

# The installed copies lose their debug information (most of a build's size); the build's own
# programs keep it. `cmake --install --strip` has stripped them already.
if(TALLIVERO_STRIP AND NOT CMAKE_INSTALL_DO_STRIP)
  foreach(_name tallivero tallivero-decoder)
    set(_file "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${TALLIVERO_INSTALL_PROGRAM_DIR}/${_name}")
    message(STATUS "Stripping: ${_file}")
    execute_process(COMMAND "${TALLIVERO_STRIP}" "${_file}"
      RESULT_VARIABLE _status ERROR_VARIABLE _error)
    if(NOT _status EQUAL 0)
      message(FATAL_ERROR "Stripping ${_file} failed: ${_error}")
    endif()
  endforeach()
endif()

# A relative link, so that the prefix can be moved or staged as a whole.
file(RELATIVE_PATH _link_target "/prefix/${TALLIVERO_INSTALL_BINDIR}"
  "/prefix/${TALLIVERO_INSTALL_PROGRAM_DIR}/tallivero")
set(_bin "${_root}/${TALLIVERO_INSTALL_BINDIR}")
message(STATUS "Installing: ${_bin}/tallivero -> ${_link_target}")
file(MAKE_DIRECTORY "${_bin}")
file(CREATE_LINK "${_link_target}" "${_bin}/tallivero" SYMBOLIC)

# The menu entry starts the program by its absolute path under the prefix. A path of plain
# characters is written as it is: xdg-open of Debian 12 (xdg-utils 1.1.3) takes the Exec line's
# first word literally and cannot run a quoted one. Any other path is quoted as the desktop entry
# format asks (inside double quotes \ " ` $ take a backslash, then the value escapes every
# backslash once more, and a % is written %%); GIO and the file managers run it, xdg-open 1.1.3
# does not (nor does it search a data folder whose path has a blank).
set(_quoted "${_program}")
if(NOT _quoted MATCHES "^[A-Za-z0-9/._+,:@=-]+$")
  string(REPLACE "\\" "\\\\" _quoted "${_quoted}")
  string(REPLACE "\"" "\\\"" _quoted "${_quoted}")
  string(REPLACE "`" "\\`" _quoted "${_quoted}")
  string(REPLACE "$" "\\$" _quoted "${_quoted}")
  string(REPLACE "\\" "\\\\" _quoted "${_quoted}")
  string(REPLACE "%" "%%" _quoted "${_quoted}")
  set(_quoted "\"${_quoted}\"")
endif()
file(READ "${TALLIVERO_DESKTOP_ENTRY}" _entry)
string(REGEX REPLACE "\nExec=[^\n]*" "\nExec=${_quoted} %f" _entry "${_entry}")
set(_generated "${TALLIVERO_GENERATED_DIR}/tallivero.desktop")
file(WRITE "${_generated}" "${_entry}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${TALLIVERO_INSTALL_DATADIR}/applications"
  TYPE FILE FILES "${_generated}")
