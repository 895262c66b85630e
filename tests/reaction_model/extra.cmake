# The reaction configuration's fixture (settling, applying values, the host's
# IRXNCFG) serves these tests too.
target_sources(test_${area} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/reaction_config/Fixture.cpp)
