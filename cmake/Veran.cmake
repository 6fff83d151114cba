# Helpers that give every deliverable the same shape.
include(GoogleTest)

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
  cmake_parse_arguments(ARG "" "TIMEOUT;TEST_FILTER;TEST_PREFIX" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE TestingSupport ${ARG_LIBS})
  if(ARG_DEPENDS)
    add_dependencies(${name} ${ARG_DEPENDS})
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  # TEST_FILTER keeps out of ctest the cases that only a parent test runs in a child process.
  set(filter)
  if(ARG_TEST_FILTER)
    set(filter TEST_FILTER "${ARG_TEST_FILTER}")
  endif()
  # TEST_PREFIX names the cases of a second build of the same tests (a sanitizer run) apart.
  set(prefix)
  if(ARG_TEST_PREFIX)
    set(prefix TEST_PREFIX "${ARG_TEST_PREFIX}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    ${filter} ${prefix}
    WORKING_DIRECTORY ${VERAN_BIN_DIR}
    PROPERTIES TIMEOUT ${ARG_TIMEOUT}
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen;FIREBIRD=${VERAN_BIN_DIR}/firebird;VERAN_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# The version block of a program or library: the ELF section ".veran_version" that TVersionInfo
# (CommonUnits/VersionInfo.h) reads, with the translation 0419/04E3 (Russian, windows-1251) and
# the values FileDescription, InternalName and FileVersion.
# uint16 little-endian of a number, as four hexadecimal digits.
function(_veran_u16 value out)
  math(EXPR lo "${value} % 256" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR hi "${value} / 256" OUTPUT_FORMAT HEXADECIMAL)
  string(REPLACE "0x" "" lo "${lo}")
  string(REPLACE "0x" "" hi "${hi}")
  foreach(v lo hi)
    string(LENGTH "${${v}}" n)
    if(n EQUAL 1)
      set(${v} "0${${v}}")
    endif()
  endforeach()
  set(${out} "${lo}${hi}" PARENT_SCOPE)
endfunction()

# One entry of a version block: name length, value length, name, value.
function(_veran_version_entry out name valuehex)
  string(HEX "${name}" namehex)
  string(LENGTH "${namehex}" nl)
  string(LENGTH "${valuehex}" vl)
  math(EXPR nl "${nl} / 2")
  math(EXPR vl "${vl} / 2")
  _veran_u16(${nl} a)
  _veran_u16(${vl} b)
  set(${out} "${${out}}${a}${b}${namehex}${valuehex}" PARENT_SCOPE)
endfunction()

function(veran_version_block target)
  cmake_parse_arguments(ARG "" "DESCRIPTION;INTERNAL_NAME;VERSION" "" ${ARGN})
  if(NOT ARG_INTERNAL_NAME)
    set(ARG_INTERNAL_NAME ${target})
  endif()
  if(NOT ARG_VERSION)
    set(ARG_VERSION "3.0.0.0")
  endif()
  set(prefix [[\StringFileInfo\041904e3\]])
  string(HEX "${ARG_DESCRIPTION}" v)
  string(HEX "${ARG_INTERNAL_NAME}" n)
  string(HEX "${ARG_VERSION}" f)
  set(hex "")
  _veran_version_entry(hex [[\VarFileInfo\Translation]] "1904e304")
  _veran_version_entry(hex "${prefix}FileDescription" "${v}")
  _veran_version_entry(hex "${prefix}InternalName" "${n}")
  _veran_version_entry(hex "${prefix}FileVersion" "${f}")
  string(LENGTH "${hex}" size)
  math(EXPR size "${size} / 2 + 8")
  _veran_u16(${size} s)
  set(hex "56564231${s}0000${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_block.c)
  file(CONFIGURE OUTPUT ${file} CONTENT
    "/* Version block of ${target}, made by veran_version_block. */\n__attribute__((used, section(\".veran_version\"), aligned(1)))\nstatic const unsigned char veran_version_block[] = {${bytes}};\n")
  target_sources(${target} PRIVATE ${file})
endfunction()
