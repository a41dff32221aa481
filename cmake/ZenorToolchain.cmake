# Compiler launcher, linker and flags shared by every target.

find_program(ZR_CCACHE ccache)
if(ZR_CCACHE)
  # Precompiled headers need these relaxations to be cacheable. Paths are hashed relative to the
  # checkout, so that two checkouts of one commit share their objects.
  set(ZR_LAUNCHER "${CMAKE_COMMAND}" -E env
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}" "CCACHE_NOHASHDIR=1" "${ZR_CCACHE}")
  set(CMAKE_C_COMPILER_LAUNCHER ${ZR_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${ZR_LAUNCHER})
endif()

find_program(ZR_MOLD mold)
if(ZR_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

# Every test program links the whole stack, so uncompressed debug sections would take most of a
# build tree's disk: keep them compressed in objects and programs, and let archives only point at
# their objects instead of holding a second copy.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-gz ZR_HAVE_COMPRESSED_DEBUG)
if(ZR_HAVE_COMPRESSED_DEBUG)
  add_compile_options(-gz)
  add_link_options(-gz)
endif()
foreach(lang C CXX)
  set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
endforeach()

# Geometry must come out the same on every machine: no fused multiply-add contraction.
add_compile_options(-ffp-contract=off)

set(ZR_WARNINGS -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers)

if(ZR_SANITIZE)
  add_compile_options(-fsanitize=${ZR_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${ZR_SANITIZE})
endif()

# Fuzzers see coverage of the whole program, not only of their own entry point.
if(ZR_BUILD_FUZZERS)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
