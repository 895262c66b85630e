# The reaction configuration's fixture (settling, applying values, the host's
# IRXNCFG) serves these tests too.
target_link_libraries(test_${area} PRIVATE qvreactiontestkit)
