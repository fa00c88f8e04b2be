# Helpers shared by every folder's CMakeLists.txt.

# Adds every immediate sub-folder of the current folder that has a
# CMakeLists.txt, so each area owns its own build file.
function(korv_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

if(KORV_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

set(KORV_SANITIZER_ENV
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1:suppressions=${CMAKE_SOURCE_DIR}/cmake/asan.supp"
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
  "QT_QPA_PLATFORM=offscreen"
  "LC_ALL=C.UTF-8")

# korv_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2)
# One GoogleTest executable, run by CTest as one test: the whole program in
# one process with its tests in a random order (the seed is printed), three
# times over, each time in a new order, so a test that depends on what
# another left behind fails, and so does one that passes only the first
# time in a process (state it leaves, in the test or in the program, that
# the next run meets). The flags are on the command line, not in the
# environment, so a test program's own child programs that use GoogleTest
# (e2e_cad_steps) run once. A single case runs with
# `bin/<name> --gtest_filter=...`. RUNS_ONCE is for a program whose tests
# spend real time, not processor time, and it is given to each of them:
# dnc_peers_test, yarlow_next_request_test and shared_install_test start
# the program or script under test as a process of its own (a second run
# in the test's process checks nothing the first did not);
# dnc_dialogue_faults_test waits on the control's real time in every case;
# process_test waits on child programs and on the time a signal is given
# to be taken. They pass three times over as the others do
# (`bin/<name> --gtest_shuffle --gtest_repeat=3`); CTest runs them once so
# that the test run fits two cores.
# The test programs that take longest, as NAME=SECONDS, read from the table
# of the slowest test programs in docs/figures.md, where the suite's
# measured figures are kept. CTest starts the dearest first when it runs
# programs side by side; on a fresh clone it has no times of its own and
# would start them in the order they are added, so a slow one started
# among the last would run on alone. A change to the file configures anew.
if(KORV_TESTS)
  set(KORV_FIGURES_FILE ${CMAKE_SOURCE_DIR}/docs/figures.md)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KORV_FIGURES_FILE})
  file(STRINGS ${KORV_FIGURES_FILE} korv_figure_rows REGEX "^\\| [a-z0-9_]+_test \\| [0-9]+ \\|")
  set(KORV_TEST_SECONDS)
  foreach(row ${korv_figure_rows})
    string(REGEX MATCH "^\\| ([a-z0-9_]+_test) \\| ([0-9]+) \\|" matched "${row}")
    list(APPEND KORV_TEST_SECONDS "${CMAKE_MATCH_1}=${CMAKE_MATCH_2}")
  endforeach()
  if(NOT KORV_TEST_SECONDS)
    message(FATAL_ERROR "${KORV_FIGURES_FILE} gives no seconds of the slowest test programs "
      "(rows \"| name_test | seconds | ...\")")
  endif()
endif()

# Registers one CTest run of test program `program` as test `name`: its
# tests shuffled and run three times over (once when `runs_once` is true),
# those `filter` selects (all when it is empty), with the sanitizers'
# settings, an hour at most, and the cost docs/figures.md gives `name`.
function(korv_register_test_run name program runs_once filter)
  set(repeat 3)
  if(runs_once)
    set(repeat 1)
  endif()
  set(selection)
  if(filter)
    set(selection --gtest_filter=${filter})
  endif()
  add_test(NAME ${name} COMMAND ${program} --gtest_shuffle --gtest_repeat=${repeat} --gtest_brief=1 ${selection}
    WORKING_DIRECTORY ${KORV_BIN_DIR})
  # The limit only tells a hung program from a working one: a whole hour,
  # twice the longest any program has taken to pass on a loaded machine
  # (docs/figures.md), where the DNC programs' real-time waits and the
  # installation test's scripts take many times their quiet figures.
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${KORV_SANITIZER_ENV}" TIMEOUT 3600)
  foreach(entry ${KORV_TEST_SECONDS})
    if(entry MATCHES "^${name}=([0-9]+)$")
      set_tests_properties(${name} PROPERTIES COST ${CMAKE_MATCH_1})
    endif()
  endforeach()
endfunction()

# FILTER runs only the tests a GoogleTest filter selects; the others of a
# program too long for one CTest test are run by korv_add_test_part.
function(korv_add_test)
  cmake_parse_arguments(T "RUNS_ONCE" "NAME;FILTER" "SOURCES;LIBS" ${ARGN})
  if(NOT KORV_TESTS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} korv_testing korv_program_fault_watch GTest::gtest GTest::gtest_main)
  # The GoogleTest and standard headers every test reads are compiled once
  # (position-independent like the tests that use Qt, so one header serves
  # all).
  target_compile_options(${T_NAME} PRIVATE -fPIC)
  target_precompile_headers(${T_NAME} REUSE_FROM korv_test_pch)
  # A program's test files are compiled as one: they instantiate the same
  # assertion templates, which one compile then makes only once. So no two
  # test files of one program define a file-local helper of the same name.
  set_target_properties(${T_NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 12)
  korv_register_test_run(${T_NAME} ${T_NAME} "${T_RUNS_ONCE}" "${T_FILTER}")
endfunction()

# korv_add_test_part(NAME name PROGRAM program FILTER filter [RUNS_ONCE])
# Another CTest test of a test program korv_add_test made: the tests the
# filter selects. A program whose tests together take longer than one
# CTest test may on a loaded machine is run as parts, each with its own
# limit, side by side where there are cores for them.
function(korv_add_test_part)
  cmake_parse_arguments(T "RUNS_ONCE" "NAME;PROGRAM;FILTER" "" ${ARGN})
  if(NOT KORV_TESTS OR NOT TARGET ${T_PROGRAM})
    return()
  endif()
  korv_register_test_run(${T_NAME} ${T_PROGRAM} "${T_RUNS_ONCE}" "${T_FILTER}")
endfunction()

# korv_add_benchmark(NAME name SOURCES a.cpp ... LIBS lib ... SMOKE_ARGS arg ...
#                    [DEPENDS target ...])
# A benchmark program: it does its work once, the way a user meets it (a
# fresh process, start-up included, on an input of the size a shop has), and
# is timed from outside a whole process at a time; most take the command line
# of platform/testing/benchmark_program.h (LIBS then name
# korv_benchmark_program). CTest runs it once as `<name>_smoke` with
# SMOKE_ARGS, on an input small enough for a second or two in the sanitized
# build: the smoke run must run and end cleanly; no time is asserted.
# DEPENDS names what the program loads at run time (resource libraries,
# plug-ins) so it is built first.
function(korv_add_benchmark)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS;SMOKE_ARGS;DEPENDS" ${ARGN})
  if(NOT KORV_TESTS)
    return()
  endif()
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS})
  if(B_DEPENDS)
    add_dependencies(${B_NAME} ${B_DEPENDS})
  endif()
  add_test(NAME ${B_NAME}_smoke COMMAND ${B_NAME} ${B_SMOKE_ARGS} WORKING_DIRECTORY ${KORV_BIN_DIR})
  set_tests_properties(${B_NAME}_smoke PROPERTIES ENVIRONMENT "${KORV_SANITIZER_ENV}" TIMEOUT 300
    LABELS benchmark_smoke)
endfunction()

# Code that only tests run (the tests themselves, their fixtures, probes
# and benchmarks, under a tests/, testing/, e2e/ or desktop/ folder) is compiled
# without optimisation and, in a sanitized build, with AddressSanitizer but
# without UndefinedBehaviorSanitizer's checks: the code under test keeps the
# build's own flags and both sanitizers, and the test code, mostly expanded
# assertion macros, builds in half the time.
# A test program that is itself timed beside the code under test (a
# stand-in server a benchmark measures) sets the target property
# KORV_OPTIMISED_TEST_PROGRAM and keeps the build's flags too.
function(korv_unoptimise_test_code dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${dir})
  if(relative MATCHES "(^|/)(tests|testing|e2e|desktop)(/|$)")
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      get_target_property(optimised ${target} KORV_OPTIMISED_TEST_PROGRAM)
      if(NOT type STREQUAL "UTILITY" AND NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT optimised)
        target_compile_options(${target} PRIVATE -O0)
        if(KORV_SANITIZE)
          target_compile_options(${target} PRIVATE -fno-sanitize=${KORV_UNDEFINED_CHECKS})
        endif()
      endif()
    endforeach()
  endif()
  get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(child ${children})
    korv_unoptimise_test_code(${child})
  endforeach()
endfunction()
