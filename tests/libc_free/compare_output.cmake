# SPDX-License-Identifier: MIT
# cmake -DCOMMAND=<program and emulator, a list> -DEXPECTED=<file> -P compare_output.cmake
#
# Runs the program and fails unless it exits 0 and its standard output is
# the file's bytes exactly.
execute_process(COMMAND ${COMMAND} OUTPUT_VARIABLE got RESULT_VARIABLE status)
file(READ "${EXPECTED}" want)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${COMMAND} exited with ${status}")
endif()
if(NOT got STREQUAL want)
  message(FATAL_ERROR "${COMMAND} printed:\n${got}\nwhere ${EXPECTED} has:\n${want}")
endif()
