# Runs one fuzz target for RUNS inputs, from its seed corpus SEEDS (left untouched): inputs that
# reach new code go to WORK/corpus, emptied first, and a failing input to WORK/. Prints what was
# run; on a failure, the fuzzer's whole report and the failing input's path.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/corpus")
file(GLOB seeds "${SEEDS}/*")
list(LENGTH seeds seed_count)
execute_process(
  COMMAND "${FUZZER}" -runs=${RUNS} -seed=1 -max_len=${MAX_LEN} -timeout=20 -rss_limit_mb=1536
          -print_final_stats=1 "-artifact_prefix=${WORK}/" "${WORK}/corpus" "${SEEDS}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message("${output}")
  message(FATAL_ERROR "the fuzz target failed (${result}); the input that failed is in ${WORK}/")
endif()
string(REGEX MATCH "stat::number_of_executed_units: *[0-9]+" executed "${output}")
string(REGEX MATCH "[0-9]+$" executed "${executed}")
file(GLOB found "${WORK}/corpus/*")
list(LENGTH found found_count)
get_filename_component(name "${FUZZER}" NAME)
message("${name}: ${executed} inputs run, seed corpus ${seed_count} files, ${found_count} new inputs reached new code")
