# A folder with symbolic links for the path tests, made here rather than by
# the tests: a Windows program under wine cannot make one (CreateSymbolicLinkW
# answers success and makes nothing), yet follows those of the file system.
set(qv_links ${CMAKE_CURRENT_BINARY_DIR}/path-links)
file(REMOVE_RECURSE ${qv_links})
file(MAKE_DIRECTORY ${qv_links}/case/sub ${qv_links}/case2)
file(WRITE ${qv_links}/outside.json "{}")
file(WRITE ${qv_links}/case/inside.json "{}")
file(WRITE ${qv_links}/case/sub/deep.json "{}")
file(WRITE ${qv_links}/case2/beside.json "{}")
foreach(qv_link "in.json=inside.json" "down=sub" "self=." "out.json=../outside.json" "up=.." "prefix.json=../case2/beside.json"
                "absolute.json=${qv_links}/outside.json")
  string(REPLACE "=" ";" qv_link "${qv_link}")
  list(GET qv_link 0 qv_name)
  list(GET qv_link 1 qv_target)
  file(CREATE_LINK ${qv_target} ${qv_links}/case/${qv_name} SYMBOLIC)
endforeach()
file(CREATE_LINK case ${qv_links}/twin SYMBOLIC)
target_compile_definitions(test_${area} PRIVATE QV_PATH_LINKS="${qv_links}")
