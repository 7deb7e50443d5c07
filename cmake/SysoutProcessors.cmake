# SPDX-License-Identifier: MIT
# Reads cmake/processors.txt, the table of processors (its comment says what
# each column holds), and is the table's only reader: a toolchain file
# includes it before project(), the project after it, and .ci/run and
# docs/processors.py run it as a script. A line with too few or too many
# cells, or a word that a column does not know, stops whoever reads the
# table, with the line's number.
#
# sysout_processor_row(<name>)
#   Sets SYSOUT_ROW_<column> (SYSOUT_ROW_triple, SYSOUT_ROW_flags, ...) to
#   the row's values, each a list ('-' gives an empty one), or fails if no
#   row has that name. The flags that choose the linker (-fuse-ld=,
#   --ld-path=) are for the link alone, which the cross toolchain file
#   gives them: SYSOUT_ROW_link_flags holds them, and SYSOUT_ROW_flags the
#   rest.
# sysout_processor_names(<variable>)
#   Sets <variable> to every row's name, in the table's order.
#
# As a script, it prints the named columns of every row, one row a line,
# the cells separated by '|' and '-' left for nothing:
#   cmake -P cmake/SysoutProcessors.cmake name tier suite
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()
include_guard(GLOBAL)

set(SYSOUT_PROCESSOR_TABLE "${CMAKE_CURRENT_LIST_DIR}/processors.txt")
set(SYSOUT_PROCESSOR_COLUMNS
  name triple processor compiler flags emulator machine class data tier expects hardening
  suite)
# The words that a column may hold, for the columns that hold words. Each
# expects word is one that tests/files/check_files.py acts on.
set(SYSOUT_PROCESSOR_WORDS_tier 1 2 3)
set(SYSOUT_PROCESSOR_WORDS_suite - ports more_ports)
set(SYSOUT_PROCESSOR_WORDS_expects - ibt shstk bti pac exidx no-relro writable-plt no-pie gotsym
  regsave-linker regsave-libgcc zero-extends true-is-255
  pc16-data)

function(sysout_processor_table_error number message)
  message(FATAL_ERROR "${SYSOUT_PROCESSOR_TABLE}:${number}: ${message}")
endfunction()

# Reads the table once per CMake run into global properties:
# SYSOUT_PROCESSOR_NAMES, and SYSOUT_PROCESSOR_<name>_<column> for each
# row, its cell as written ('-' for nothing).
function(sysout_processor_read_table)
  get_property(done GLOBAL PROPERTY SYSOUT_PROCESSOR_NAMES SET)
  if(done)
    return()
  endif()
  file(READ "${SYSOUT_PROCESSOR_TABLE}" text)
  # A line becomes one list element: the characters that CMake's lists
  # treat specially may stand in comments, and stop a row.
  string(REGEX REPLACE "[][;\\\\]" "!" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  list(LENGTH SYSOUT_PROCESSOR_COLUMNS width)
  set(names)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "^#" OR line MATCHES "^[ \t]*$")
      continue()
    endif()
    if(line MATCHES "!")
      sysout_processor_table_error(${number} "a row holds one of ; [ ] \\")
    endif()
    string(REPLACE "|" ";" cells "${line}")
    list(LENGTH cells n)
    if(NOT n EQUAL width)
      list(JOIN SYSOUT_PROCESSOR_COLUMNS " | " want)
      sysout_processor_table_error(${number} "${n} cells, not ${width} (${want})")
    endif()
    set(i 0)
    foreach(column IN LISTS SYSOUT_PROCESSOR_COLUMNS)
      list(GET cells ${i} cell)
      string(STRIP "${cell}" cell)
      if(cell STREQUAL "")
        sysout_processor_table_error(${number} "the ${column} cell is empty ('-' stands for nothing)")
      endif()
      if(DEFINED SYSOUT_PROCESSOR_WORDS_${column})
        separate_arguments(words UNIX_COMMAND "${cell}")
        foreach(word IN LISTS words)
          if(NOT word IN_LIST SYSOUT_PROCESSOR_WORDS_${column})
            list(JOIN SYSOUT_PROCESSOR_WORDS_${column} " " known)
            sysout_processor_table_error(${number} "'${word}' is not a word of the ${column} column (${known})")
          endif()
        endforeach()
      endif()
      set(row_${column} "${cell}")
      math(EXPR i "${i} + 1")
    endforeach()
    if(row_name IN_LIST names)
      sysout_processor_table_error(${number} "a second row named ${row_name}")
    endif()
    if(NOT row_tier STREQUAL "1" AND NOT row_suite STREQUAL "-")
      sysout_processor_table_error(${number} "a tier ${row_tier} row runs no suite: its suite is '-'")
    endif()
    list(APPEND names ${row_name})
    foreach(column IN LISTS SYSOUT_PROCESSOR_COLUMNS)
      set_property(GLOBAL PROPERTY SYSOUT_PROCESSOR_${row_name}_${column} "${row_${column}}")
    endforeach()
  endforeach()
  set_property(GLOBAL PROPERTY SYSOUT_PROCESSOR_NAMES "${names}")
endfunction()

function(sysout_processor_names out)
  sysout_processor_read_table()
  get_property(names GLOBAL PROPERTY SYSOUT_PROCESSOR_NAMES)
  set(${out} ${names} PARENT_SCOPE)
endfunction()

function(sysout_processor_row want)
  sysout_processor_names(names)
  if(NOT want IN_LIST names)
    list(JOIN names ", " names)
    message(FATAL_ERROR "No processor '${want}' in ${SYSOUT_PROCESSOR_TABLE}; its rows are: ${names}")
  endif()
  foreach(column IN LISTS SYSOUT_PROCESSOR_COLUMNS)
    get_property(cell GLOBAL PROPERTY SYSOUT_PROCESSOR_${want}_${column})
    if(cell STREQUAL "-")
      set(cell "")
    endif()
    separate_arguments(cell UNIX_COMMAND "${cell}")
    if(column STREQUAL "flags")
      # The flags that choose the linker go to the link alone.
      set(link_flags ${cell})
      list(FILTER link_flags INCLUDE REGEX "^(-fuse-ld=|--ld-path=)")
      list(FILTER cell EXCLUDE REGEX "^(-fuse-ld=|--ld-path=)")
      set(SYSOUT_ROW_link_flags "${link_flags}" PARENT_SCOPE)
    endif()
    set(SYSOUT_ROW_${column} "${cell}" PARENT_SCOPE)
  endforeach()
endfunction()

# The script: the arguments after the script's name are the columns.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  set(columns)
  math(EXPR last "${CMAKE_ARGC} - 1")
  foreach(i RANGE 3 ${last})
    if(NOT CMAKE_ARGV${i} IN_LIST SYSOUT_PROCESSOR_COLUMNS)
      list(JOIN SYSOUT_PROCESSOR_COLUMNS " " known)
      message(FATAL_ERROR "No column '${CMAKE_ARGV${i}}' in ${SYSOUT_PROCESSOR_TABLE}: ${known}")
    endif()
    list(APPEND columns ${CMAKE_ARGV${i}})
  endforeach()
  if(NOT columns)
    message(FATAL_ERROR "Name the columns to print: ${SYSOUT_PROCESSOR_COLUMNS}")
  endif()
  sysout_processor_names(names)
  set(text "")
  foreach(name IN LISTS names)
    set(cells)
    foreach(column IN LISTS columns)
      get_property(cell GLOBAL PROPERTY SYSOUT_PROCESSOR_${name}_${column})
      list(APPEND cells "${cell}")
    endforeach()
    list(JOIN cells "|" line)
    string(APPEND text "${line}\n")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo_append "${text}")
endif()
