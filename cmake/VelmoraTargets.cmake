# Shared target settings: warnings, sanitizers, include roots.

set(VELMORA_ROOT ${CMAKE_SOURCE_DIR})

if(VELMORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(VELMORA_TSAN)
  if(VELMORA_SANITIZE)
    message(FATAL_ERROR "VELMORA_TSAN and VELMORA_SANITIZE cannot be combined")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  # gcc warns that the thread sanitizer does not model standalone fences, which Boost.Asio
  # uses; nothing in our code can change that, and it would stop a warnings-as-errors build.
  add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-tsan>)
  add_link_options(-fsanitize=thread)
endif()

if(VELMORA_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VELMORA_BUILD_FUZZ needs clang (CXX=clang++ CC=clang)")
  endif()
  # Everything a fuzz target links is instrumented for coverage and runs under the
  # address and undefined-behaviour checks; the targets themselves add libFuzzer's main.
  # clang 14 cannot assemble coroutines under both coverage and the function-type check
  # ("Cannot represent a difference across sections"), so that one check is left out.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
                      -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Same float results on every run and machine.
add_compile_options(-ffp-contract=off)

function(velmora_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(VELMORA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# velmora_module(NAME dir DEPS ...): a static library of every .cpp in the folder.
function(velmora_module name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    # A module with no code yet still takes part in the link graph.
    add_library(velmora_${name} INTERFACE)
    add_library(velmora::${name} ALIAS velmora_${name})
    target_include_directories(velmora_${name} INTERFACE ${VELMORA_ROOT}/src)
    target_link_libraries(velmora_${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(velmora_${name} STATIC ${srcs})
  add_library(velmora::${name} ALIAS velmora_${name})
  target_include_directories(velmora_${name} PUBLIC ${VELMORA_ROOT}/src)
  target_link_libraries(velmora_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  velmora_warnings(velmora_${name})
endfunction()

# velmora_test(NAME dir DEPS ...): one GoogleTest binary of every .cpp in tests/<dir>.
function(velmora_test name dir)
  # LOCK: tests sharing an outside resource (a database, a port range) run one at a time.
  # GPU: the tests draw with the system's GL driver. Mesa's driver is unloaded at exit and
  # its allocations then show up as leaks of an unknown module, which cannot be named in
  # a suppression; leak checks are off for these binaries (address checks stay on).
  cmake_parse_arguments(ARG "GPU" "LOCK" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${VELMORA_ROOT}/tests/${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs})
  target_include_directories(test_${name} PRIVATE ${VELMORA_ROOT}/src ${VELMORA_ROOT}/tests)
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} velmora_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(test_${name} PRIVATE
    VELMORA_SOURCE_DIR="${VELMORA_ROOT}"
    VELMORA_BINARY_DIR="${CMAKE_BINARY_DIR}")
  velmora_warnings(test_${name})
  set(props TIMEOUT 600)
  if(ARG_LOCK)
    list(APPEND props RESOURCE_LOCK ${ARG_LOCK})
  endif()
  if(ARG_GPU AND VELMORA_SANITIZE)
    list(APPEND props ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
  endif()
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()
