# The models the sources export: every QV_EXPORT_MODEL(NAME) and
# QV_EXPORT_STRUCTURE(NAME) of the library's folders, gathered into
# <build>/ModelList.inc as QV_MODEL(NAME) / QV_STRUCTURE(NAME) lines when the
# build is configured (and again whenever a source changes). The export
# checks (scripts/check_exports.py) read it, with tests and without.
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
