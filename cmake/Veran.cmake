# Helpers that give every deliverable the same shape.
include(GoogleTest)
include(${CMAKE_CURRENT_LIST_DIR}/VersionBlock.cmake)

# A shared object loaded by name: <Name>.so without the lib prefix, in the program folder
# (or in a subfolder of it given by SUBDIR, e.g. MODS/Demo).
function(veran_module name)
  cmake_parse_arguments(ARG "" "SUBDIR" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so")
  if(ARG_SUBDIR)
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${VERAN_BIN_DIR}/${ARG_SUBDIR})
  endif()
  target_link_libraries(${name} PRIVATE Platform ${ARG_LIBS})
endfunction()

# A program of the system in the program folder.
function(veran_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE Platform ${ARG_LIBS})
endfunction()

# One GoogleTest binary per deliverable, <Deliverable>_test, run headless by CTest.
function(veran_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE TestingSupport ${ARG_LIBS})
  if(ARG_DEPENDS)
    add_dependencies(${name} ${ARG_DEPENDS})
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${VERAN_BIN_DIR}
    PROPERTIES TIMEOUT ${ARG_TIMEOUT}
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen;FIREBIRD=${VERAN_BIN_DIR}/firebird;VERAN_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
