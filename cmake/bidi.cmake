# Build helpers shared by every folder: warning flags, sanitizers, and one
# function each for a library, a test executable, a benchmark and a fuzz target.

add_library(bidi_options INTERFACE)
target_compile_options(bidi_options INTERFACE -Wall -Wextra)
if(BIDI_WERROR)
  target_compile_options(bidi_options INTERFACE -Werror)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # Checks the GUARDED_BY / REQUIRES annotations.
  target_compile_options(bidi_options INTERFACE -Wthread-safety)
endif()
target_include_directories(bidi_options INTERFACE
  ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/include)

if(BIDI_SANITIZE STREQUAL "address")
  set(bidi_san_flags -fsanitize=address,undefined -fno-sanitize-recover=all
      -fno-omit-frame-pointer)
elseif(BIDI_SANITIZE STREQUAL "thread")
  set(bidi_san_flags -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT BIDI_SANITIZE STREQUAL "")
  message(FATAL_ERROR "BIDI_SANITIZE must be empty, 'address' or 'thread'")
endif()
if(bidi_san_flags)
  add_compile_options(${bidi_san_flags})
  add_link_options(${bidi_san_flags})
endif()

if(BIDI_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "BIDI_FUZZ needs clang (CXX=clang++)")
  endif()
  # Libraries get coverage instrumentation; only fuzz targets link the driver.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# bidi_library(NAME SOURCES src... [DEPS lib...])
# Creates the static library bidi_NAME. Headers are included as "NAME/x.h".
function(bidi_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(bidi_${name} STATIC ${ARG_SOURCES})
  target_link_libraries(bidi_${name} PUBLIC bidi_options ${ARG_DEPS})
endfunction()

find_package(GTest QUIET)
find_package(Threads REQUIRED)

# Custom targets that build only the tests labelled "tsan" or "corpus", so
# the thread-sanitizer and optimised CI builds compile only what they run.
if(NOT TARGET bidi_tsan_tests)
  add_custom_target(bidi_tsan_tests)
  add_custom_target(bidi_corpus_tests)
endif()

# bidi_test(NAME SOURCES src... [DEPS lib...] [LABELS label...] [TIMEOUT s])
# One GoogleTest executable registered as one CTest test. Label "tsan" marks
# tests that also run under ThreadSanitizer; "corpus" marks the long runs over
# real PPD packages (optimised build only).
function(bidi_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE bidi_options ${ARG_DEPS}
    GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "BIDI_SOURCE_DIR=${PROJECT_SOURCE_DIR};BIDI_BINARY_DIR=${PROJECT_BINARY_DIR}")
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    foreach(label tsan corpus)
      if(label IN_LIST ARG_LABELS)
        add_dependencies(bidi_${label}_tests ${name})
      endif()
    endforeach()
  endif()
  if(ARG_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  else()
    set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  endif()
endfunction()

# bidi_fuzz(NAME SOURCES src... [DEPS lib...])
# With BIDI_FUZZ a libFuzzer target; otherwise NAME_replay, a test that runs
# fuzz/regressions/NAME and fuzz/seeds/NAME once through the target.
function(bidi_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT BIDI_FUZZ)
    add_executable(${name}_replay ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    target_link_libraries(${name}_replay PRIVATE bidi_options ${ARG_DEPS})
    add_test(NAME ${name}_replay COMMAND ${name}_replay
             ${PROJECT_SOURCE_DIR}/fuzz/regressions/${name} ${PROJECT_SOURCE_DIR}/fuzz/seeds/${name})
    set_tests_properties(${name}_replay PROPERTIES LABELS fuzz TIMEOUT 120)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE bidi_options ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  if(NOT TARGET bidi_fuzz_all)
    add_custom_target(bidi_fuzz_all)
  endif()
  add_dependencies(bidi_fuzz_all ${name})
endfunction()

# bidi_bench(NAME SOURCES src... [DEPS lib...])
function(bidi_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE bidi_options ${ARG_DEPS}
    benchmark::benchmark Threads::Threads)
  if(NOT TARGET bidi_benches)
    add_custom_target(bidi_benches)
  endif()
  add_dependencies(bidi_benches ${name})
endfunction()

# Adds every sub-folder of the current folder that has a CMakeLists.txt, in
# name order; each subsystem's tests, tools or targets are optional.
function(bidi_add_subfolders)
  file(GLOB subdirs LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT subdirs)
  foreach(sub IN LISTS subdirs)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/CMakeLists.txt)
      add_subdirectory(${sub})
    endif()
  endforeach()
endfunction()

# bidi_link_closure(TARGET OUT_VAR)
# Every target TARGET links, directly or through other targets.
function(bidi_link_closure target out_var)
  set(seen "")
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(linked ${current} ${property})
      if(NOT linked)
        continue()
      endif()
      foreach(lib IN LISTS linked)
        if(TARGET ${lib} AND NOT lib IN_LIST seen)
          list(APPEND seen ${lib})
          list(APPEND pending ${lib})
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${out_var} ${seen} PARENT_SCOPE)
endfunction()

# bidi_forbid_links(TARGET lib...)
# Stops the configuration when TARGET links any of the libraries named.
function(bidi_forbid_links target)
  bidi_link_closure(${target} closure)
  foreach(lib IN LISTS ARGN)
    if(lib IN_LIST closure)
      message(FATAL_ERROR "${target} must not link ${lib}")
    endif()
  endforeach()
endfunction()
