# SPDX-License-Identifier: MIT
# Reads cmake/processors.txt, the table of processors (its comment says what
# each column holds). A toolchain file includes it before project(), the
# project after it.
#
# sysout_processor_row(<name>)
#   Sets SYSOUT_ROW_<column> (SYSOUT_ROW_triple, SYSOUT_ROW_flags, ...) to
#   the row's values, each a list ('-' gives an empty one), or fails if no
#   row has that name.
# sysout_processor_names(<variable>)
#   Sets <variable> to every row's name, in the table's order.
include_guard(GLOBAL)

set(SYSOUT_PROCESSOR_TABLE "${CMAKE_CURRENT_LIST_DIR}/processors.txt")
set(SYSOUT_PROCESSOR_COLUMNS
  name triple processor compiler flags emulator machine class data tier expects hardening
  entry errors suite)

# The table's rows, as lists of their cells.
function(sysout_processor_rows out)
  file(STRINGS "${SYSOUT_PROCESSOR_TABLE}" lines REGEX "^[^#]")
  set(rows)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*$")
      continue()
    endif()
    string(REPLACE "|" ";" cells "${line}")
    list(LENGTH cells n)
    list(LENGTH SYSOUT_PROCESSOR_COLUMNS want)
    if(NOT n EQUAL want)
      message(FATAL_ERROR "${SYSOUT_PROCESSOR_TABLE}: ${n} columns, not ${want}, in: ${line}")
    endif()
    list(APPEND rows "${line}")
  endforeach()
  set(${out} "${rows}" PARENT_SCOPE)
endfunction()

function(sysout_processor_names out)
  sysout_processor_rows(rows)
  set(names)
  foreach(row IN LISTS rows)
    string(REGEX MATCH "^[^|]*" name "${row}")
    string(STRIP "${name}" name)
    list(APPEND names ${name})
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

function(sysout_processor_row want)
  sysout_processor_rows(rows)
  foreach(row IN LISTS rows)
    string(REPLACE "|" ";" cells "${row}")
    list(GET cells 0 name)
    string(STRIP "${name}" name)
    if(NOT name STREQUAL want)
      continue()
    endif()
    set(i 0)
    foreach(column IN LISTS SYSOUT_PROCESSOR_COLUMNS)
      list(GET cells ${i} cell)
      string(STRIP "${cell}" cell)
      if(cell STREQUAL "-")
        set(cell "")
      endif()
      separate_arguments(cell UNIX_COMMAND "${cell}")
      set(SYSOUT_ROW_${column} "${cell}" PARENT_SCOPE)
      math(EXPR i "${i} + 1")
    endforeach()
    return()
  endforeach()
  sysout_processor_names(names)
  list(JOIN names ", " names)
  message(FATAL_ERROR "No processor '${want}' in ${SYSOUT_PROCESSOR_TABLE}; its rows are: ${names}")
endfunction()
