# Helpers shared by every subsystem's CMakeLists.
#
# ck_program(NAME SOURCE PROBLEM <problem> [INTERACTIVE] [JUDGE <target>])
#   A deliverable: one source, linked with the shared big-stack runner, registered in the
#   manifest that the sample checker and the benchmarks read (bin/programs.tsv).
#   Outside the sanitizer build it is linked statically, as contest judges build solutions: a
#   start-up without the dynamic loader costs about half as much, which counts when a judge
#   sweep starts a program 78,498 times.
# ck_test(NAME [SERIAL] SOURCES... [LIBS ...] [DEPENDS targets...])
#   A GoogleTest executable registered with CTest, built only when BUILD_TESTING is on. It may
#   start built programs: CK_BIN_DIR and CK_SOURCE_DIR are compiled in. DEPENDS may name
#   targets defined later in the tree. SERIAL: its tests run alone (they load the machine on
#   purpose, which would make the timing of tests beside them meaningless).

set_property(GLOBAL PROPERTY CK_MANIFEST "")
set_property(GLOBAL PROPERTY CK_PROGRAMS "")

# Static linking for programs that are measured against each other (the sanitizers need the
# dynamic runtime, so that build links dynamically).
function(ck_link_static target)
  if(NOT CK_SANITIZE)
    target_link_options(${target} PRIVATE -static)
  endif()
endfunction()

function(ck_program name source)
  cmake_parse_arguments(P "INTERACTIVE" "PROBLEM;JUDGE" "" ${ARGN})
  if(NOT P_PROBLEM)
    message(FATAL_ERROR "ck_program(${name}): PROBLEM is required")
  endif()
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ck_big_stack)
  ck_link_static(${name})
  set(kind batch)
  set(judge "-")
  if(P_INTERACTIVE)
    set(kind interactive)
    set(judge ${P_JUDGE})
  endif()
  set_property(GLOBAL APPEND PROPERTY CK_MANIFEST "${P_PROBLEM}\t${name}\t${kind}\t${judge}")
  set_property(GLOBAL APPEND PROPERTY CK_PROGRAMS ${name})
endfunction()

function(ck_test name)
  cmake_parse_arguments(T "SERIAL" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
  if(NOT BUILD_TESTING)
    # Defined but left out of the build, so that settings made on the target after this call
    # still apply.
    add_executable(${name} EXCLUDE_FROM_ALL ${T_SOURCES})
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ck_testing GTest::gtest GTest::gtest_main ${T_LIBS})
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  if(T_SERIAL)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 900 RUN_SERIAL TRUE)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 900)
  endif()
endfunction()

# Writes bin/programs.tsv: one line per deliverable, "problem<TAB>program<TAB>kind<TAB>judge".
function(ck_write_manifest)
  get_property(lines GLOBAL PROPERTY CK_MANIFEST)
  string(REPLACE ";" "\n" text "${lines}")
  file(WRITE ${CK_BIN_DIR}/programs.tsv "${text}\n")
endfunction()

# ck_perftest(NAME SOURCES... [DEPENDS targets...])
#   A benchmark command (not a test): linked with the timing harness, run by the `bench` target.
set_property(GLOBAL PROPERTY CK_PERFTESTS "")
function(ck_perftest name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ck_bench ${B_LIBS})
  add_dependencies(${name} io_floor ${B_DEPENDS})
  set_property(GLOBAL APPEND PROPERTY CK_PERFTESTS ${name})
endfunction()

# The `samples` target (the main job) and the `bench` target, once every program is known.
function(ck_add_top_targets)
  get_property(programs GLOBAL PROPERTY CK_PROGRAMS)
  get_property(lines GLOBAL PROPERTY CK_MANIFEST)
  set(judges "")
  foreach(line IN LISTS lines)
    string(REPLACE "\t" ";" fields "${line}")
    list(GET fields 3 judge)
    if(NOT judge STREQUAL "-")
      list(APPEND judges ${judge})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES judges)
  add_custom_target(samples
    COMMAND check_samples
    DEPENDS check_samples ${programs} ${judges}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    USES_TERMINAL
    COMMENT "Running every program on its samples")
  get_property(perftests GLOBAL PROPERTY CK_PERFTESTS)
  set(commands "")
  foreach(p IN LISTS perftests)
    list(APPEND commands COMMAND ${p})
  endforeach()
  if(commands)
    add_custom_target(bench ${commands} DEPENDS ${perftests} USES_TERMINAL COMMENT "Running the benchmarks")
  else()
    add_custom_target(bench COMMAND ${CMAKE_COMMAND} -E echo "no benchmarks yet")
  endif()
endfunction()
