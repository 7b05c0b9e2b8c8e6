# The VBScript samples (samples/*.vbs) as tests: each run by a cscript on the stand-in driver with
# EA0 held at mid-scale, its output matched line by line against samples/expected/<name>.expected.
#
#   nydra_vbs_sample_tests(NAME_PREFIX "<command that runs cscript>" OUT_TESTS [WORKING_DIRECTORY dir])
# adds NAME_PREFIX.<sample>.vbs for each sample and sets OUT_TESTS to their names.
function(nydra_vbs_sample_tests name_prefix cscript_command out_tests)
  cmake_parse_arguments(PARSE_ARGV 3 option "" "WORKING_DIRECTORY" "")
  set(working_directory "")
  if(option_WORKING_DIRECTORY)
    set(working_directory WORKING_DIRECTORY "${option_WORKING_DIRECTORY}")
  endif()
  set(here "${CMAKE_CURRENT_FUNCTION_LIST_DIR}")
  get_filename_component(samples "${here}/../../../samples" ABSOLUTE)
  set(tests "")
  foreach(sample read_channel set_output periodic_acquisition)
    string(REPLACE "/" "\\" script "Z:${samples}/${sample}.vbs")
    set(expected "${samples}/expected/${sample}.expected")
    if(sample STREQUAL "periodic_acquisition")
      set(expected "${samples}/expected/${sample}_vbs.expected")
    endif()
    add_test(NAME ${name_prefix}.${sample}.vbs
             COMMAND ${CMAKE_COMMAND} "-DCOMMAND=${cscript_command};//nologo;${script}"
                     -DEXPECTED=${expected} -DNYDRA_SIM=ea0=const:32768 -P ${samples}/../tools/run_and_match.cmake
             ${working_directory})
    list(APPEND tests ${name_prefix}.${sample}.vbs)
  endforeach()
  set(${out_tests} ${tests} PARENT_SCOPE)
endfunction()
