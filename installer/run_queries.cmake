# Runs the SQL statements of a file (one a line, "--" comments) on a package with msibuild, with
# @VERSION@ replaced by the package's version.
#   cmake -DMSIBUILD=<msibuild> -DPACKAGE=<file.msi> -DQUERIES=<file.sql> -DVERSION=<a.b.c>
#         -P run_queries.cmake
cmake_minimum_required(VERSION 3.20)
file(STRINGS "${QUERIES}" statements REGEX "^[^-]")
foreach(statement IN LISTS statements)
  string(REPLACE "@VERSION@" "${VERSION}" statement "${statement}")
  execute_process(COMMAND "${MSIBUILD}" "${PACKAGE}" -q "${statement}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "msibuild failed (${result}) on: ${statement}")
  endif()
endforeach()
