# veran_version_block(<target> DESCRIPTION <text> [INTERNAL_NAME <text>] [VERSION <a.b.c.d>])
# Compiles into a program or a shared library the version block that TVersionInfo
# (CommonUnits/VersionInfo.h) reads from the file without running it: the ELF section
# .veran_version holding the magic text "VERAN-VERSION-1", then name/value pairs, each text
# followed by a zero byte, ended by an empty name. The names are the sub-block paths a version
# query asks for: "\VarFileInfo\Translation" (value "041904e3": language 0419, code page 04e3) and
# "\StringFileInfo\041904e3\" followed by FileDescription, InternalName and FileVersion.
# INTERNAL_NAME defaults to the target's name, VERSION to 3.0.0.0. Texts are UTF-8.
function(veran_version_block target)
  cmake_parse_arguments(ARG "" "DESCRIPTION;INTERNAL_NAME;VERSION" "" ${ARGN})
  if(NOT DEFINED ARG_INTERNAL_NAME)
    set(ARG_INTERNAL_NAME ${target})
  endif()
  if(NOT ARG_VERSION)
    set(ARG_VERSION 3.0.0.0)
  endif()
  set(key 041904e3)
  string(HEX "VERAN-VERSION-1" hex)
  string(APPEND hex "00")
  foreach(pair
      "\\VarFileInfo\\Translation|${key}"
      "\\StringFileInfo\\${key}\\FileDescription|${ARG_DESCRIPTION}"
      "\\StringFileInfo\\${key}\\InternalName|${ARG_INTERNAL_NAME}"
      "\\StringFileInfo\\${key}\\FileVersion|${ARG_VERSION}")
    string(FIND "${pair}" "|" bar)
    string(SUBSTRING "${pair}" 0 ${bar} name)
    math(EXPR from "${bar} + 1")
    string(SUBSTRING "${pair}" ${from} -1 value)
    string(HEX "${name}" hname)
    string(HEX "${value}" hvalue)
    string(APPEND hex "${hname}00${hvalue}00")
  endforeach()
  string(APPEND hex "00")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_block.cpp)
  file(GENERATE OUTPUT ${out} CONTENT
"// Version block of ${target} (made by veran_version_block).
__attribute__((used, section(\".veran_version\"))) static const unsigned char veran_version_block[] = {${bytes}};
")
  target_sources(${target} PRIVATE ${out})
endfunction()
