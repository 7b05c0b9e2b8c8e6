# Checks that the DLL exports exactly the driver's 17 functions, under their plain names.
# Usage: cmake -DOBJDUMP=... -DDLL=... -P check_exports.cmake
set(expected Connecter Deconnecter IdentifierCapteur LibererNydra MetsSA MetsSB MetsSBloc MonopoliserNydra
    calibreKRV emets lisEA lisEB lisEBBloc lisEF recois version vide_tampon)
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} -p ${DLL} failed")
endif()
# The names follow "[Ordinal/Name Pointer] Table", one a line: "\t[   0] Connecter", up to a blank line.
string(FIND "${dump}" "[Ordinal/Name Pointer] Table" at)
if(at EQUAL -1)
  message(FATAL_ERROR "no export table in ${DLL}")
endif()
string(SUBSTRING "${dump}" ${at} -1 table)
string(REGEX REPLACE "\n[ \t]*\n.*" "" table "${table}")
string(REGEX MATCHALL "\n\t\\[ *[0-9]+\\] [^\n]+" lines "${table}")
set(names)
foreach(line IN LISTS lines)
  string(REGEX REPLACE ".*\\] " "" name "${line}")
  list(APPEND names ${name})
endforeach()
list(SORT names)
list(SORT expected)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "exports: ${names}\nexpected: ${expected}")
endif()
message(STATUS "17 exports: ${names}")

