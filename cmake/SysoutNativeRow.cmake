# SPDX-License-Identifier: MIT
# sysout_native_row(<variable>)
#   Sets <variable> to the row of cmake/processors.txt that a native build
#   is: the row whose target is what the C compiler makes, as given (with
#   CC's own arguments, CMAKE_C_FLAGS and CMAKE_C_COMPILER_TARGET). A row
#   fits when its triple is the compiler's (-dumpmachine, or Debian's
#   -print-multiarch, which names the ABI: x86_64-linux-gnux32,
#   mips64el-linux-gnuabin32), and its class and byte order are those of
#   the compiler's pointers and words. Of rows that share all three, those
#   whose compiler is of the build's kind, GCC or clang, if any are
#   (riscv64-clang for clang, riscv64 for GCC): a row's fixes are for its
#   compiler. Rows still alike (ppc64 and ppc64elfv2, sparc and
#   sparcv8plus) differ in their flags: of those, a row fits if its flags
#   change nothing that the compiler predefines, and where the flags of one
#   such row add to another's (ppc64elfv2's -mabi=elfv2 to ppc64's none),
#   the one with more fits.
#   Fails, naming what the compiler makes, unless exactly one row fits.
#   The build uses the compiler as given: the row's flags are for cross
#   builds, whose compiler the row names.
include_guard(GLOBAL)
include(SysoutProcessors)

# clang says x86_64-pc-linux-gnu and mips-unknown-linux-gnu where GCC and
# the table leave the vendor out.
function(sysout_plain_triple out triple)
  string(REGEX REPLACE "^([^-]+)-(pc|unknown)-" "\\1-" triple "${triple}")
  set(${out} "${triple}" PARENT_SCOPE)
endfunction()

function(sysout_predefined_macros out)
  execute_process(COMMAND ${ARGN} -dM -E -x c /dev/null
    OUTPUT_VARIABLE macros RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0)
    set(macros "(the compiler refused: ${ARGN})")
  endif()
  set(${out} "${macros}" PARENT_SCOPE)
endfunction()

# The kind of compiler that a row's compiler column names, as CMake's
# compiler id says it: GNU or Clang.
function(sysout_row_compiler_id out compiler)
  if(compiler MATCHES "^clang(-[0-9]+)?$")
    set(${out} Clang PARENT_SCOPE)
  elseif(compiler MATCHES "^(.+-)?gcc$")
    set(${out} GNU PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# Whether the flags <more> hold every flag of <fewer> and others.
function(sysout_flags_add_to out more fewer)
  list(LENGTH more m)
  list(LENGTH fewer f)
  set(${out} FALSE PARENT_SCOPE)
  if(m LESS_EQUAL f)
    return()
  endif()
  foreach(flag IN LISTS fewer)
    if(NOT flag IN_LIST more)
      return()
    endif()
  endforeach()
  set(${out} TRUE PARENT_SCOPE)
endfunction()

function(sysout_native_row out)
  separate_arguments(compiler UNIX_COMMAND "${CMAKE_C_COMPILER_ARG1} ${CMAKE_C_FLAGS}")
  list(PREPEND compiler "${CMAKE_C_COMPILER}")
  if(CMAKE_C_COMPILER_TARGET)
    list(APPEND compiler "--target=${CMAKE_C_COMPILER_TARGET}")
  endif()
  set(targets)
  foreach(query -dumpmachine -print-multiarch)
    execute_process(COMMAND ${compiler} ${query}
      OUTPUT_VARIABLE triple RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(status EQUAL 0 AND triple)
      sysout_plain_triple(triple "${triple}")
      list(APPEND targets "${triple}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES targets)
  math(EXPR class "${CMAKE_SIZEOF_VOID_P} * 8")
  if(CMAKE_C_BYTE_ORDER STREQUAL "BIG_ENDIAN")
    set(data be)
  else()
    set(data le)
  endif()

  set(fits)
  sysout_processor_names(names)
  foreach(name IN LISTS names)
    sysout_processor_row(${name})
    sysout_plain_triple(triple "${SYSOUT_ROW_triple}")
    if(triple IN_LIST targets AND SYSOUT_ROW_class EQUAL class AND SYSOUT_ROW_data STREQUAL data)
      list(APPEND fits ${name})
    endif()
  endforeach()
  list(LENGTH fits count)
  # A row's fixes are for its compiler: of rows alike, those of the build's
  # kind of compiler, if any are.
  if(count GREATER 1)
    set(same_kind)
    foreach(name IN LISTS fits)
      sysout_processor_row(${name})
      sysout_row_compiler_id(id "${SYSOUT_ROW_compiler}")
      if(id STREQUAL CMAKE_C_COMPILER_ID)
        list(APPEND same_kind ${name})
      endif()
    endforeach()
    if(same_kind)
      set(fits ${same_kind})
      list(LENGTH fits count)
    endif()
  endif()

  if(count GREATER 1)
    sysout_predefined_macros(own ${compiler})
    set(candidates ${fits})
    set(fits)
    foreach(name IN LISTS candidates)
      sysout_processor_row(${name})
      sysout_predefined_macros(with_flags ${compiler} ${SYSOUT_ROW_flags})
      if(with_flags STREQUAL own)
        list(APPEND fits ${name})
        set(flags_of_${name} ${SYSOUT_ROW_flags})
      endif()
    endforeach()
    # A row whose flags another fitting row's add to is the more general.
    set(candidates ${fits})
    foreach(general IN LISTS candidates)
      foreach(specific IN LISTS candidates)
        sysout_flags_add_to(adds "${flags_of_${specific}}" "${flags_of_${general}}")
        if(adds)
          list(REMOVE_ITEM fits ${general})
        endif()
      endforeach()
    endforeach()
    list(LENGTH fits count)
  endif()
  list(JOIN compiler " " shown)
  list(JOIN targets ", " targets)
  set(made "${shown} makes ${targets} code, ${class}-bit, ${data}")
  if(count EQUAL 0)
    message(FATAL_ERROR "No row of cmake/processors.txt is for what the compiler makes: ${made}. "
      "Name the row with -DSYSOUT_PROCESSOR=<name>, or cross-build with the port preset.")
  elseif(count GREATER 1)
    list(JOIN fits ", " fits)
    message(FATAL_ERROR "More than one row of cmake/processors.txt is for what the compiler "
      "makes (${made}): ${fits}. Name one with -DSYSOUT_PROCESSOR=<name>.")
  endif()
  set(${out} ${fits} PARENT_SCOPE)
endfunction()
