# The download benchmark run against the minimal DNC server on a site of
# three machines: the benchmark fails unless every machine gets its own tape
# whole; here each job must also carry one transmission and a stamp in the
# job queue file, and the log must say each tape was sent.
#
# cmake -DBENCHMARK=path -DFOLDER=path -P minimal_peer_download.cmake
file(REMOVE_RECURSE "${FOLDER}")
execute_process(COMMAND "${BENCHMARK}" make "${FOLDER}" 3 RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "the benchmark cannot write its installation")
endif()
# Longer than the benchmark's own limits (about 7 minutes in all), so that a
# run that fails says why rather than being cut off without a word.
execute_process(COMMAND ${CMAKE_COMMAND} -E env KORV_DNC_SERVER=dnc_minimal_peer "${BENCHMARK}" "${FOLDER}"
  RESULT_VARIABLE ran OUTPUT_VARIABLE said ERROR_VARIABLE complained TIMEOUT 480)
if(NOT ran EQUAL 0)
  message(FATAL_ERROR "the benchmark failed against the minimal server: ${said}${complained}")
endif()
if(NOT said MATCHES "^dnc_minimal_peer: 3 machines, 1500 tape lines")
  message(FATAL_ERROR "the benchmark's line does not name the minimal server's run: ${said}")
endif()
# CMake reads the lines without their CR.
file(READ "${FOLDER}/c/vendrake/system/jobqueue.dat" queue)
file(READ "${FOLDER}/c/vendrake/YARLOW.LOG" log)
file(REMOVE_RECURSE "${FOLDER}")
foreach(k 0 1 2)
  if(NOT queue MATCHES "J${k}=c:\\\\x\\\\tape\\\\J${k}\\.tap, 1,[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]\r?\n")
    message(FATAL_ERROR "job J${k} is not stamped once: ${queue}")
  endif()
  math(EXPR port "${k} + 1")
  if(NOT log MATCHES "P_Port:00${port} \\(Burny\\) Sent Program J${k}\r?\n")
    message(FATAL_ERROR "the log does not say J${k} was sent: ${log}")
  endif()
endforeach()
