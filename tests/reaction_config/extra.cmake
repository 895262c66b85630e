# The fixture is compiled once, in the kit the other reaction areas share.
target_link_libraries(test_${area} PRIVATE qvreactiontestkit)
