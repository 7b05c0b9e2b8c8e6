# Builds one package: wixl, then the SQL statements of wixl_additions.sql (one a line, "--"
# comments, @VERSION@ replaced by the package's version) run on it with msibuild, then
# complete_msi.py (code page, language, file versions, short names).
#   cmake -DWIXL=<wixl> -DMSIBUILD=<msibuild> -DMSIINFO=<msiinfo> -DPYTHON=<python3>
#         -DWXS=<file.wxs> -DINCLUDES=<folder> -DPLATFORM=x86|x64 -DVERSION=<a.b.c>
#         -DPRODUCT_CODE=<guid> -DQUERIES=<file.sql> -DCOMPLETE=<complete_msi.py>
#         -DVERSIONED=<file key=path;...> -DOUTPUT=<file.msi> -P build_msi.cmake
# Run in the folder of the files to package.
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND "${WIXL}" -a ${PLATFORM} -I "${INCLUDES}" -o "${OUTPUT}.tmp"
                        -D Platform=${PLATFORM} -D Version=${VERSION} -D ProductCode=${PRODUCT_CODE} "${WXS}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
# wixl says so of every shortcut that is not advertised, which it writes all the same.
string(REGEX REPLACE "[^\n]*builder.vala:[0-9]+: unimplemented\n" "" output "${output}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "wixl failed (${result}):\n${output}")
elseif(output)
  message("${output}")
endif()

file(STRINGS "${QUERIES}" statements REGEX "^[^-]")
foreach(statement IN LISTS statements)
  string(REPLACE "@VERSION@" "${VERSION}" statement "${statement}")
  execute_process(COMMAND "${MSIBUILD}" "${OUTPUT}.tmp" -q "${statement}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "msibuild failed (${result}) on: ${statement}")
  endif()
endforeach()
execute_process(COMMAND "${PYTHON}" "${COMPLETE}" "${MSIINFO}" "${MSIBUILD}" "${OUTPUT}.tmp" ${PLATFORM} 1036 1252
                        ${VERSIONED} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "complete_msi.py failed (${result})")
endif()
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
