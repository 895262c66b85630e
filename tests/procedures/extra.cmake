# The recording routine module of the procedure tests, found by name in the
# bin directory like the real routine libraries; the tests also evaluate
# against gpp and QVPropMod.
add_library(qvprocrec MODULE ${CMAKE_CURRENT_LIST_DIR}/routines/Recorder.cpp)
target_link_libraries(qvprocrec PRIVATE orvexp qvcompat)
set_target_properties(qvprocrec PROPERTIES
  PREFIX ""
  CXX_VISIBILITY_PRESET hidden
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
if(WIN32)
  # stdcall names stay plain
  target_link_options(qvprocrec PRIVATE -Wl,--kill-at)
endif()
add_dependencies(test_procedures qvprocrec routines)
