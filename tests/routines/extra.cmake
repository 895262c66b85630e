# The routine libraries are loaded by path at run time: build them first.
add_dependencies(test_routines routines)
