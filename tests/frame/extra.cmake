# Every include goes down the library's floors (scripts/check-layers.sh).
add_test(NAME Build.IncludesGoDownTheFloors COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/check-layers.sh ${CMAKE_SOURCE_DIR})
add_test(NAME Build.PackageNoticesChecked COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/check-notices-test.sh)
