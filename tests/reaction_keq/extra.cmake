# The reaction configuration's fixture, the reaction model's tree helpers and
# the rate laws' reactor serve these tests too.
target_sources(test_${area} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/reaction_config/Fixture.cpp
                                    ${CMAKE_CURRENT_SOURCE_DIR}/reaction_model/Tree.cpp
                                    ${CMAKE_CURRENT_SOURCE_DIR}/reaction_rates/Reactor.cpp)
# The models call the routine libraries, loaded by path at run time.
add_dependencies(test_${area} routines)
