# Stand-in libraries for the binding tests, one folder per case under build/bin/testmods/.
# Each takes a family source and compile definitions (STUB_OMIT_<NAME> leaves an export out).
function(bindings_test_stub target file_name folder source)
  add_library(${target} SHARED ${CMAKE_CURRENT_SOURCE_DIR}/stubs/${source})
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".so" OUTPUT_NAME ${file_name}
                        LIBRARY_OUTPUT_DIRECTORY ${VERAN_BIN_DIR}/testmods/${folder})
  target_compile_definitions(${target} PRIVATE ${ARGN})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/CommonUnits ${CMAKE_SOURCE_DIR})
  set(COMMON_UNITS_TEST_DEPENDS ${COMMON_UNITS_TEST_DEPENDS} ${target} PARENT_SCOPE)
endfunction()

bindings_test_stub(stub_zuzudaz_full Zuzudaz zuzudaz_full ZuzudazStub.cpp)
bindings_test_stub(stub_zuzudaz_nocheck Zuzudaz zuzudaz_nocheck ZuzudazStub.cpp STUB_OMIT_CHECKACTION)
bindings_test_stub(stub_zuzudaz_nofreemem Zuzudaz zuzudaz_nofreemem ZuzudazStub.cpp STUB_OMIT_FREEMEM)
bindings_test_stub(stub_zuzudaz_grantall Zuzudaz zuzudaz_grantall ZuzudazStub.cpp STUB_GRANT_ALL)
