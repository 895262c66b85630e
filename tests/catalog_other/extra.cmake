# The declarations are evaluated through the routine libraries, loaded by
# name at run time: build them first.
add_dependencies(test_catalog_other routines)
