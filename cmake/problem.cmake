# Helpers for a problem's own tools: its limits header, validator and generators.
#
# ck_problem_limits(PROBLEM)
#   Turns PROBLEM's problem.yaml (in the calling folder) into generated/PROBLEM_limits.h with
#   jury_limits, and a target PROBLEM_limits that makes it.
# ck_problem_tool(NAME SOURCE PROBLEM)
#   An executable that includes the limits header (validators and generators).
set(CK_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${CK_GENERATED_DIR})

function(ck_problem_limits problem)
  set(yaml ${CMAKE_CURRENT_SOURCE_DIR}/problem.yaml)
  set(out ${CK_GENERATED_DIR}/${problem}_limits.h)
  add_custom_command(OUTPUT ${out}
    COMMAND jury_limits ${yaml} ${out}
    DEPENDS jury_limits ${yaml}
    COMMENT "Writing the limits of ${problem}")
  add_custom_target(${problem}_limits DEPENDS ${out})
endfunction()

function(ck_problem_tool name source problem)
  add_executable(${name} ${source})
  target_include_directories(${name} PRIVATE ${CK_GENERATED_DIR} ${PROJECT_SOURCE_DIR}/common)
  add_dependencies(${name} ${problem}_limits)
endfunction()
