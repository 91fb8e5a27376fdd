# Two problem folders with the same package name or uuid (a folder copied to start a new problem)
# stop the configuration first, with one line naming both folders, before their CMakeLists.txt
# define the same targets twice. Reads each PROBLEM/problem.yaml's top-level `package:` and
# `uuid:` lines only, so it runs before anything is built (the jury's loader checks the same
# for every command that loads all definitions).
#
# ck_check_problem_ids(TOP)
#   Checks every TOP/*/problem.yaml.
#
# As a script, for the tests: cmake -DCK_TOP=DIR -P cmake/problem_ids.cmake (exit 1 on a clash).

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

function(ck_check_problem_ids top)
  file(GLOB files RELATIVE ${top} ${top}/*/problem.yaml)
  list(SORT files)
  set(dirs "")
  foreach(file IN LISTS files)
    get_filename_component(dir ${file} DIRECTORY)
    foreach(key IN ITEMS package uuid)
      file(STRINGS ${top}/${file} line REGEX "^${key}: *\"?[a-z0-9-]+\"? *$" LIMIT_COUNT 1)
      string(REGEX REPLACE "^${key}: *\"?([a-z0-9-]+)\"? *$" "\\1" ${key}_of_${dir} "${line}")
    endforeach()
    foreach(other IN LISTS dirs)
      set(same "")
      foreach(key IN ITEMS package uuid)
        if(NOT "${${key}_of_${dir}}" STREQUAL "" AND "${${key}_of_${dir}}" STREQUAL "${${key}_of_${other}}")
          list(APPEND same "${key} ${${key}_of_${dir}}")
        endif()
      endforeach()
      if(same)
        list(JOIN same " and " same)
        # Indented, so that CMake prints it as one line.
        message(FATAL_ERROR " ${top}/${other} and ${top}/${dir} have the same ${same}: a problem copied to start "
                            "another needs a package name and uuid of its own (in ${dir}/problem.yaml)")
      endif()
    endforeach()
    list(APPEND dirs ${dir})
  endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT CK_TOP)
    message(FATAL_ERROR "usage: cmake -DCK_TOP=DIR -P ${CMAKE_CURRENT_LIST_FILE}")
  endif()
  ck_check_problem_ids(${CK_TOP})
endif()
