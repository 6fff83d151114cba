# Two libraries for the version-block tests: one with a block, one without.
foreach(variant Versioned Plain)
  add_library(stub_version_${variant} SHARED ${CMAKE_CURRENT_SOURCE_DIR}/stubs/VersionStub.cpp)
  set_target_properties(stub_version_${variant} PROPERTIES PREFIX "" SUFFIX ".so" OUTPUT_NAME ${variant}
                        LIBRARY_OUTPUT_DIRECTORY ${VERAN_BIN_DIR}/testmods/version)
  list(APPEND COMMON_UNITS_TEST_DEPENDS stub_version_${variant})
endforeach()
veran_version_block(stub_version_Versioned DESCRIPTION "Модуль проверки версии" INTERNAL_NAME "Versioned"
                    VERSION "3.0.1.7")
set(COMMON_UNITS_TEST_DEPENDS ${COMMON_UNITS_TEST_DEPENDS} PARENT_SCOPE)
