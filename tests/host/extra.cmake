# The host tests run the program qvhost on the example cases: both sit in the
# bin directory, where the tests find them beside themselves.
add_dependencies(test_host qvhost)
file(GLOB qv_example_cases CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/examples/*.json)
foreach(qv_case ${qv_example_cases})
  get_filename_component(qv_case_name ${qv_case} NAME)
  configure_file(${qv_case} ${CMAKE_BINARY_DIR}/bin/examples/${qv_case_name} COPYONLY)
endforeach()
# The tests that start the program qvhost have an entry of their own: they
# take the longest (under an emulator that runs only the program it is given
# they start qvhost through it: QV_TEST_EMULATOR). The flash sweeps, most of the rest's time under the
# sanitizers and qemu, have one too, so that the entries share the cores,
# and so has the Jacobian check of every example, over half of QvHostTest's
# time under the sanitizers; the multiphase sweep, the longest of the flash
# sweeps, has one of its own; and so have the determinacy check's, whose
# hundreds of directions take half a minute a test under qemu, and the
# sweep of cases that free a temperature or a pressure (4 s natively).
# Longest first: they start in this order.
set(qv_own_suites FlashSweep FlashSweep.MultiphaseEquationFormsReachTheStableState QvHostTest FreeStateSweep
  Determinacy QvHostTest.CheckJacobianPassesOnEveryExample)
# The host's entries are the suite's longest: they start first.
set(qv_cost 1000)
# Compiled on its own: its helpers share names with the other sweep's.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/RoutineSweepTest.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# The host's test files in units of up to 12 (four today), not one: as one
# they took 1.5 GB and two minutes to compile, the build's longest step,
# which held one core alone on a two-core machine. The second unit is now
# the build's largest compile, at about 1.2 GB.
set_target_properties(test_host PROPERTIES UNITY_BUILD_BATCH_SIZE 12)
# The output's test hook (QV_HOST_TEST_SIGNAL, which raises a signal while
# an answer is written) is compiled into qvhost only in a build with tests
# (this file is read only then): the qvhost built with -DQV_TESTS=OFF, the
# one to ship, has none.
set_property(SOURCE ${CMAKE_SOURCE_DIR}/platform/host/lib/Output.cpp TARGET_DIRECTORY qvhostlib APPEND PROPERTY
             COMPILE_DEFINITIONS QV_TEST_HOOKS)
# The LU's split is tested on its own, through its header, which needs Eigen's.
find_package(Eigen3 3.3 REQUIRED NO_MODULE)
target_link_libraries(test_host PRIVATE Eigen3::Eigen)
