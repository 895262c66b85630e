# The declarations are evaluated through the routine libraries, loaded by
# name at run time: build them first.
add_dependencies(test_catalog_other routines)
# One of the suite's longer entries under the sanitizers and qemu: it starts
# early.
set(qv_cost 100)
