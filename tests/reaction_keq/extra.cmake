# The reaction configuration's fixture, the reaction model's tree helpers and
# the rate laws' reactor serve these tests too.
target_link_libraries(test_${area} PRIVATE qvreactiontestkit)
# The models call the routine libraries, loaded by path at run time.
add_dependencies(test_${area} routines)
