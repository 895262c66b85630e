# The message formatter's test hooks are compiled into the library, and
# exported, only in a build with tests (this file is read only then): a
# library built with -DQV_TESTS=OFF, the one to ship, has neither. The check
# below is told so, and fails when the hooks are where they should not be.
# Only the formatter's source is compiled so, and the tests that call them.
set_property(SOURCE ${CMAKE_SOURCE_DIR}/frame/JtPrint.cpp TARGET_DIRECTORY qvmodels APPEND PROPERTY
             COMPILE_DEFINITIONS QV_TEST_HOOKS)
target_compile_definitions(qvtestsupport PUBLIC QV_TEST_HOOKS)

# The export table read with the platform's own tool, outside the emulator,
# against the models the sources export (<build>/ModelList.inc, written by
# cmake/ModelList.cmake).
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
  if(WIN32)
    # The toolchain's own, which reads its architecture's DLLs.
    if(CMAKE_OBJDUMP)
      set(QV_OBJDUMP ${CMAKE_OBJDUMP})
    else()
      find_program(QV_OBJDUMP NAMES ${CMAKE_CXX_COMPILER_TARGET}-objdump i686-w64-mingw32-objdump objdump)
    endif()
    set(QV_EXPORT_TOOL objdump ${QV_OBJDUMP})
  else()
    find_program(QV_NM NAMES nm)
    set(QV_EXPORT_TOOL nm ${QV_NM})
  endif()
  add_test(NAME ExportTable.CheckedWithPlatformTool
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/check_exports.py ${QV_EXPORT_TOOL}
                   $<TARGET_FILE:qvmodels> ${CMAKE_BINARY_DIR}/ModelList.inc --test-hooks)
endif()
