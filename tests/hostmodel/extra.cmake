# A routine library for the machinery tests, found by name in the bin
# directory like the real routine libraries.
add_library(qvtestroutines MODULE ${CMAKE_CURRENT_LIST_DIR}/routines/TestRoutines.cpp)
target_include_directories(qvtestroutines PRIVATE ${CMAKE_SOURCE_DIR}/platform/compat/include)
set_target_properties(qvtestroutines PROPERTIES
  PREFIX ""
  CXX_VISIBILITY_PRESET hidden
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
if(WIN32)
  # stdcall names stay plain
  target_link_options(qvtestroutines PRIVATE -Wl,--kill-at)
endif()
add_dependencies(test_hostmodel qvtestroutines)
