# The export table read with the platform's own tool, outside the emulator.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
  if(WIN32)
    find_program(QV_OBJDUMP NAMES ${CMAKE_CXX_COMPILER_TARGET}-objdump i686-w64-mingw32-objdump objdump)
    set(QV_EXPORT_TOOL objdump ${QV_OBJDUMP})
  else()
    find_program(QV_NM NAMES nm)
    set(QV_EXPORT_TOOL nm ${QV_NM})
  endif()
  add_test(NAME ExportTable.CheckedWithPlatformTool
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/check_exports.py ${QV_EXPORT_TOOL}
                   $<TARGET_FILE:qvmodels> ${CMAKE_SOURCE_DIR}/models/ModelList.inc)
endif()
