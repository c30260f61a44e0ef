# Runs last inside `cmake --install` (see TalliveroInstall.cmake): makes the desktop of this
# prefix know the project file type and the menu entry, so that a double-clicked .tlq file opens
# in the program. Each tool is run when it is installed (shared-mime-info and
# desktop-file-utils). A staged install (DESTDIR set, as packages are built) registers nothing:
# the package manager's triggers do it on the target machine, and the caches belong to no
# package.

if(NOT "$ENV{DESTDIR}" STREQUAL "")
  message(STATUS "Staged install: the file type and menu entry are registered by the package")
  return()
endif()

set(_share "${CMAKE_INSTALL_PREFIX}/${TALLIVERO_INSTALL_DATADIR}")
foreach(_step "update-mime-database|${_share}/mime" "update-desktop-database|${_share}/applications")
  string(REPLACE "|" ";" _step "${_step}")
  list(GET _step 0 _name)
  list(GET _step 1 _folder)
  find_program(_tool_${_name} ${_name})
  set(_tool "${_tool_${_name}}")
  if(NOT _tool)
    message(STATUS "Not registered (${_name} is not installed): ${_folder}")
    continue()
  endif()
  message(STATUS "Registering: ${_folder}")
  execute_process(COMMAND "${_tool}" "${_folder}" RESULT_VARIABLE _status
    OUTPUT_VARIABLE _output ERROR_VARIABLE _output)
  if(NOT _status EQUAL 0)
    message(WARNING "${_name} ${_folder} failed: ${_output}")
  endif()
endforeach()
