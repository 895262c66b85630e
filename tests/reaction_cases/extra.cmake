# The examples' tests solve them through the host, whose routine libraries
# are loaded by path at run time.
add_dependencies(test_${area} routines)
# A configuration the examples share sits in a folder beside them, so that
# every examples/*.json stays a case; qvhost runs the examples from the bin
# directory, where the shared files go too.
file(GLOB qv_shared_structures CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/examples/shared/*.json)
foreach(qv_shared ${qv_shared_structures})
  get_filename_component(qv_shared_name ${qv_shared} NAME)
  configure_file(${qv_shared} ${CMAKE_BINARY_DIR}/bin/examples/shared/${qv_shared_name} COPYONLY)
endforeach()
