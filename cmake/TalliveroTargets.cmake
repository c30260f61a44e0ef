# tallivero_library(<name> DEPS <targets...>)
# One static library per source folder; every .cpp/.h/.ui/.qrc in the folder belongs to it.
function(tallivero_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.ui
    ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER _sources INCLUDE REGEX "\\.cpp$")
  if(_sources)
    file(GLOB _all CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
      ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    add_library(tallivero_${name} STATIC ${_all})
    target_include_directories(tallivero_${name} PUBLIC
      ${PROJECT_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(tallivero_${name} PUBLIC ${ARG_DEPS})
  else()
    # A folder without sources yet still takes part in the dependency chain.
    add_library(tallivero_${name} INTERFACE)
    target_include_directories(tallivero_${name} INTERFACE
      ${PROJECT_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(tallivero_${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# The screen the tests' windows open on. The offscreen platform's own screen (800 × 600) is
# smaller than the window, which fits itself to its screen; a 4K desktop leaves the window its
# usual size at every scale the tests use (up to 200 %).
set(TALLIVERO_TEST_SCREEN ${CMAKE_BINARY_DIR}/tests/desktop_screen.json)
file(WRITE ${TALLIVERO_TEST_SCREEN} "{ \"screens\": [ { \"name\": \"Desktop\", \"x\": 0, \"y\": 0, \"width\": 3840, \"height\": 2160, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1 } ] }\n")
set(TALLIVERO_TEST_PLATFORM "offscreen:configfile=${TALLIVERO_TEST_SCREEN}")

# tallivero_beside_decoder(<target>)
# Puts a link to the picture helper (tallivero-decoder, see src/images/picture_decoder.h) in the
# folder of an executable that loads pictures: the helper is looked for in the program's folder.
# Executables of one folder may be linked at the same time: each link is made under a name of
# its own and renamed into place.
function(tallivero_beside_decoder target)
  if(NOT TARGET tallivero-decoder)
    return()
  endif()
  add_dependencies(${target} tallivero-decoder)
  # Nothing to link where the helper itself is built (the program's folder).
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND sh -c "if [ \"$0\" != \"$1\" ]; then ln -sf \"$2\" \"$1/.tallivero-decoder-$3\" && mv -f \"$1/.tallivero-decoder-$3\" \"$1/tallivero-decoder\"; fi"
      $<TARGET_FILE_DIR:tallivero-decoder> $<TARGET_FILE_DIR:${target}>
      $<TARGET_FILE:tallivero-decoder> ${target}
    VERBATIM)
endfunction()

# tallivero_test(<name> SOURCES <files...> DEPS <targets...>)
# One Qt Test executable, run by CTest under the offscreen platform on TALLIVERO_TEST_SCREEN.
function(tallivero_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_DEPS})
  target_compile_definitions(${name} PRIVATE
    TALLIVERO_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    TALLIVERO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  tallivero_beside_decoder(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=${TALLIVERO_TEST_PLATFORM};LC_ALL=C.UTF-8"
    TIMEOUT 300)
endfunction()

# tallivero_folder_tests(<prefix> DEPS <targets...>)
# Every tst_*.cpp of the current folder becomes one test executable, <prefix>_<file name>.
# Helpers shared by several tests live in tests/testsupport.
function(tallivero_folder_tests prefix)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  foreach(_test ${_tests})
    get_filename_component(_name ${_test} NAME_WE)
    tallivero_test(${prefix}_${_name} SOURCES ${_test} DEPS ${ARG_DEPS} tallivero_testsupport)
  endforeach()
endfunction()
