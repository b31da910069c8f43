# Writes OUT: one ctest entry per test suite of the GoogleTest binary EXE, named after the suite,
# running that suite's tests in one process in WORKDIR. Run after each build of EXE (tw_add_test
# PER_SUITE):  cmake -DEXE=<binary> -DNAME=<target> -DWORKDIR=<dir> -DOUT=<file> -P gtest_suites.cmake
execute_process(COMMAND ${EXE} --gtest_list_tests
  WORKING_DIRECTORY ${WORKDIR}
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result
  TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NAME} --gtest_list_tests failed (${result}): ${errors}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(body "")
set(count 0)
foreach(line IN LISTS lines)
  # A suite's line starts in the first column and ends with its name's dot; a comment may follow
  # (a typed suite's "# TypeParam = ...").
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( |$)")
    set(suite ${CMAKE_MATCH_1})
    string(APPEND body
      "add_test([=[${suite}]=] [==[${EXE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([=[${suite}]=] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==])\n")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${NAME} lists no test suite")
endif()
file(WRITE ${OUT} "# ${NAME}: ${count} suites, one ctest entry each (scripts/gtest_suites.cmake)\n${body}")
