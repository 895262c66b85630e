# Warnings and floating-point rules shared by every target.
add_compile_options(-Wall -Wextra -ffp-contract=off)
if(QV_WERROR)
  add_compile_options(-Werror)
endif()
# ELF programs and libraries link with gold where the toolchain has it: it
# linked the native build's in 9 s of CPU against the default linker's 22 s,
# with the same tests passing. Not under the sanitizers: gold warns of every
# local symbol clang's AddressSanitizer runtime asks to export.
if(NOT WIN32 AND NOT QV_SANITIZE)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=gold QV_LINKER_GOLD)
  if(QV_LINKER_GOLD)
    add_link_options(-fuse-ld=gold)
  endif()
endif()
if(QV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# A library of the host process: hidden unless exported; the model library
# also keeps null results of its allocation operators testable.
function(qv_library_flags target)
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(target STREQUAL "qvmodels")
    target_compile_options(${target} PRIVATE -fcheck-new)
    # With mingw, CMake hides inline members by -fno-keep-inline-dllexport,
    # which drops the inline members of the container templates that the
    # library exports one by one (QV_INLINE_API, frame/Export.h); inline
    # members without the attribute are not exported either way.
    if(WIN32)
      set_target_properties(${target} PROPERTIES VISIBILITY_INLINES_HIDDEN OFF)
    endif()
    # The procedure instances are made whole, once (procedures/thermo/
    # Declaration.h); the members that no model calls are dropped at link.
    if(NOT WIN32)
      target_compile_options(${target} PRIVATE -ffunction-sections)
      target_link_options(${target} PRIVATE -Wl,--gc-sections)
    endif()
  endif()
endfunction()
