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
bindings_test_stub(stub_zuzudaz_nochangeuser Zuzudaz zuzudaz_nochangeuser ZuzudazStub.cpp STUB_OMIT_CHANGEUSER)
bindings_test_stub(stub_zuzudaz_threads Zuzudaz zuzudaz_threads ZuzudazStub.cpp STUB_GRANT_ALL STUB_USER_PER_THREAD)

bindings_test_stub(stub_events_full Events events_full EventsStub.cpp)
bindings_test_stub(stub_events_nolastex Events events_nolastex EventsStub.cpp STUB_OMIT_GETLASTEVENTEX)
bindings_test_stub(stub_events_noinit2 Events events_noinit2 EventsStub.cpp STUB_OMIT_INITIALIZE2)
bindings_test_stub(stub_events_noaddevent Events events_noaddevent EventsStub.cpp STUB_OMIT_ADDEVENT)

bindings_test_stub(stub_tpr_full TPR_access tpr_full TprStub.cpp)
bindings_test_stub(stub_tpr_nointegral TPR_access tpr_nointegral TprStub.cpp STUB_OMIT_GETDBPARAMSINTEGRAL)
bindings_test_stub(stub_tpr_noaddsamples TPR_access tpr_noaddsamples TprStub.cpp STUB_OMIT_R_ADDSAMPLESUTC)
bindings_test_stub(stub_tpr_nodaysstat TPR_access tpr_nodaysstat TprStub.cpp STUB_OMIT_GETDBDAYSSTAT)

bindings_test_stub(stub_picker_full ParamPicker picker_full PickerStub.cpp)
bindings_test_stub(stub_picker_notulist ParamPicker picker_notulist PickerStub.cpp STUB_OMIT_GETTULIST)

bindings_test_stub(stub_jloggerdb_full JLoggerDB jloggerdb_full JLoggerDBStub.cpp)
bindings_test_stub(stub_jloggerdb_noevents JLoggerDB jloggerdb_noevents JLoggerDBStub.cpp STUB_OMIT_CREATEDBEVENTSIB)

bindings_test_stub(stub_sddrc_full AcqSrvCtl sddrc_full SDDrcStub.cpp)
bindings_test_stub(stub_sddrc_nostop AcqSrvCtl sddrc_nostop SDDrcStub.cpp STUB_OMIT_STOP)
bindings_test_stub(stub_sddrc_nolog AcqSrvCtl sddrc_nolog SDDrcStub.cpp STUB_OMIT_GETLOG)

bindings_test_stub(stub_wdt_full WDT wdt_full WDTStub.cpp)
bindings_test_stub(stub_wdt_nostatus WDT wdt_nostatus WDTStub.cpp STUB_OMIT_GETSTATUS)
bindings_test_stub(stub_wdt_nostop WDT wdt_nostop WDTStub.cpp STUB_OMIT_STOP)
