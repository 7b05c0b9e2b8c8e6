# nydra_fuzz_target(NAME SOURCES ... LIBRARIES ... CORPUS <seed folder> [RUNS n] [MAX_LEN bytes]):
# a libFuzzer program, and its ctest entry fuzz.NAME that runs it from its seed corpus for a
# bounded number of inputs (a fixed seed, so that a run is repeatable). scripts/fuzz runs the
# same programs for as long as one wants.
set(NYDRA_FUZZ_RUNS_SCALE 1 CACHE STRING "Multiplies the number of inputs each fuzz.* test runs")

function(nydra_fuzz_target name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "CORPUS;RUNS;MAX_LEN" "SOURCES;LIBRARIES")
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  math(EXPR runs "${arg_RUNS} * ${NYDRA_FUZZ_RUNS_SCALE}")
  add_test(NAME fuzz.${name}
           COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:${name}> -DSEEDS=${arg_CORPUS}
                   -DWORK=${CMAKE_CURRENT_BINARY_DIR}/${name}.work -DRUNS=${runs} -DMAX_LEN=${arg_MAX_LEN}
                   -P ${PROJECT_SOURCE_DIR}/cmake/run_fuzzer.cmake)
  # ctest -L fuzz runs them all.
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz)
endfunction()
