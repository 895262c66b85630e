# The message formatter's test hooks are compiled into the library, and
# exported, only in a build with tests (this file is read only then): a
# library built with -DQV_TESTS=OFF, the one to ship, has neither. The check
# below is told so, and fails when the hooks are where they should not be.
# Only the formatter's source is compiled so, and the tests that call them.
set_property(SOURCE ${CMAKE_SOURCE_DIR}/frame/JtPrint.cpp TARGET_DIRECTORY qvmodels APPEND PROPERTY
             COMPILE_DEFINITIONS QV_TEST_HOOKS)
target_compile_definitions(qvtestsupport PUBLIC QV_TEST_HOOKS)

# The export table read with the platform's own tool, outside the emulator,
# against the models the sources export: every QV_EXPORT_MODEL(NAME) and
# QV_EXPORT_STRUCTURE(NAME) of the library's folders, gathered into a list of
# QV_MODEL(NAME) / QV_STRUCTURE(NAME) lines when the build is configured (and
# again whenever a source changes).
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
  file(GLOB_RECURSE qv_model_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/models/*.cpp ${CMAKE_SOURCE_DIR}/ports/*.cpp)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${qv_model_sources})
  set(qv_model_list "")
  foreach(qv_source ${qv_model_sources})
    file(STRINGS ${qv_source} qv_exports REGEX "^QV_EXPORT_(MODEL|STRUCTURE)\\([A-Z0-9_]+\\)")
    foreach(qv_export ${qv_exports})
      string(REGEX REPLACE "^QV_EXPORT_(MODEL|STRUCTURE)\\(([A-Z0-9_]+)\\).*" "QV_\\1(\\2)" qv_line "${qv_export}")
      string(APPEND qv_model_list "${qv_line}\n")
    endforeach()
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/ModelList.inc "${qv_model_list}")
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
