# The routine libraries are loaded by path at run time: build them first.
add_dependencies(test_routines routines)
# One of the suite's longer entries under the sanitizers and qemu: it starts
# early.
set(qv_cost 100)
