# The trace switch as a user turns it on: COMMAND (a script that reads EA0) run with NYDRA_TRACE=all
# writes the driver's calls to the file that NYDRA_TRACE_FILE names; run without it, writes none.
#
#   cmake -DCOMMAND=<program;args...> -DTRACE_FILE=<path here> -DTRACE_FILE_WINDOWS=<its Windows path>
#         -P trace_switch.cmake
set(ENV{NYDRA_SIM} "ea0=const:32768")
set(ENV{NYDRA_TRACE_FILE} "${TRACE_FILE_WINDOWS}")

file(REMOVE "${TRACE_FILE}")
set(ENV{NYDRA_TRACE} "all")
execute_process(COMMAND ${COMMAND} OUTPUT_VARIABLE output RESULT_VARIABLE result TIMEOUT 120)
if(NOT result STREQUAL "0" OR NOT EXISTS "${TRACE_FILE}")
  message(FATAL_ERROR "with NYDRA_TRACE=all: exit code ${result}, no trace file ${TRACE_FILE}\n${output}")
endif()
file(READ "${TRACE_FILE}" trace)
foreach(line "driver: Connecter\\(\\) = 1 \"" "driver: lisEA\\(0\\) = 32768")
  if(NOT trace MATCHES "[0-9]+ ${line}")
    message(FATAL_ERROR "no line matching \"${line}\" in the trace:\n${trace}")
  endif()
endforeach()

file(REMOVE "${TRACE_FILE}")
unset(ENV{NYDRA_TRACE})
execute_process(COMMAND ${COMMAND} OUTPUT_VARIABLE output RESULT_VARIABLE result TIMEOUT 120)
if(NOT result STREQUAL "0" OR EXISTS "${TRACE_FILE}")
  message(FATAL_ERROR "without NYDRA_TRACE: exit code ${result}, trace file written: ${EXISTS}\n${output}")
endif()
