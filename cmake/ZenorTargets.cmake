# zr_library(NAME SOURCES ... [DEPS ...] [PRIVATE_DEPS ...] [QT])
#   One static library per source folder. Headers are included as "layer/folder/file.h".
# zr_test(NAME SOURCES ... [DEPS ...] [WINDOW])
#   A GoogleTest program registered with CTest. WINDOW marks tests that need an X display.
# zr_fuzzer(NAME SOURCES ... [DEPS ...])
#   A libFuzzer program, built by the fuzz preset only.

set(ZR_PCH_HEADERS <algorithm> <array> <cstdint> <cstring> <functional> <map> <memory> <optional>
    <span> <string> <string_view> <unordered_map> <utility> <vector>)

function(zr_library name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    # A folder of headers only.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_compile_options(${name} PRIVATE ${ZR_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  target_precompile_headers(${name} PRIVATE ${ZR_PCH_HEADERS})
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
  endif()
endfunction()

function(zr_test name)
  cmake_parse_arguments(ARG "WINDOW;QT" "" "SOURCES;DEPS" ${ARGN})
  find_package(GTest REQUIRED)
  include(GoogleTest)
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${ZR_WARNINGS})
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/src" "${CMAKE_SOURCE_DIR}/tests")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
      ZR_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ZR_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
  endif()
  set(env "")
  if(NOT ARG_WINDOW)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
endfunction()

# zr_input_test(NAME SOURCES ... [DEPS ...])
#   A GoogleTest program driven with real mouse and keys (xdotool), run as one test in an X
#   server of its own, so that nothing else moves the pointer under it.
function(zr_input_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${ZR_WARNINGS})
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/src" "${CMAKE_SOURCE_DIR}/tests")
  target_compile_definitions(${name} PRIVATE ZR_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QT_NO_KEYWORDS)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  add_test(NAME ${name}
           COMMAND xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" $<TARGET_FILE:${name}>)
  # The X keyboard library hands strndup a buffer without a terminating NUL, which strict
  # string checks report.
  set_tests_properties(${name} PROPERTIES TIMEOUT 180 ENVIRONMENT
      "QT_QPA_PLATFORM=xcb;ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=0")
endfunction()

function(zr_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(ZR_BUILD_FUZZERS)
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${ZR_WARNINGS} -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  else()
    # Without libFuzzer the same entry point runs once over every file of the seed corpus, so
    # the tests catch a reader that breaks on an input once found.
    add_executable(${name}_replay ${ARG_SOURCES} "${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp")
    target_compile_options(${name}_replay PRIVATE ${ZR_WARNINGS})
    target_link_libraries(${name}_replay PRIVATE ${ARG_DEPS})
    add_test(NAME ${name}.corpus
             COMMAND ${name}_replay "${CMAKE_SOURCE_DIR}/fuzz/corpus/${name}")
    # Under the sanitizers one allocation of more than a GiB fails the replay: no seed is large
    # enough to need it, so such a request is a size taken from damaged input.
    set_tests_properties(${name}.corpus PROPERTIES ENVIRONMENT
        "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:max_allocation_size_mb=1024:allocator_may_return_null=0")
  endif()
endfunction()

# Adds each folder of ZR_FOLDERS that exists below the current source folder.
function(zr_add_folders)
  foreach(folder IN LISTS ZR_FOLDERS)
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/CMakeLists.txt")
      add_subdirectory(${folder})
    endif()
  endforeach()
endfunction()
