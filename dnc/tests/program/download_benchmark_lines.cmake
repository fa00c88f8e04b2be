# The download benchmark's figures count the lines the tapes really hold:
# machine 1's tape is cut to its first 100 lines, and the lines a second in
# all times the last machine's time must come to the 600 lines sent (500 and
# 100), not to two tapes of the length the benchmark writes.
#
# cmake -DBENCHMARK=path -DFOLDER=path -P download_benchmark_lines.cmake
file(REMOVE_RECURSE "${FOLDER}")
execute_process(COMMAND "${BENCHMARK}" make "${FOLDER}" 2 RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "the benchmark cannot write its installation")
endif()
set(tape "${FOLDER}/c/x/tape/J1.tap")
# Its lines are 40 bytes long, CR LF included; head copies the bytes as
# they are, where a CMake string would not keep them all.
execute_process(COMMAND head -c 4000 "${tape}" OUTPUT_FILE "${tape}.short" RESULT_VARIABLE cut)
file(RENAME "${tape}.short" "${tape}")
if(NOT cut EQUAL 0)
  message(FATAL_ERROR "the tape cannot be cut")
endif()
# Longer than the benchmark's own limits (about 7 minutes in all), so that a
# run that fails says why rather than being cut off without a word.
execute_process(COMMAND "${BENCHMARK}" "${FOLDER}" RESULT_VARIABLE ran OUTPUT_VARIABLE said TIMEOUT 480)
file(REMOVE_RECURSE "${FOLDER}")
if(NOT ran EQUAL 0)
  message(FATAL_ERROR "the benchmark failed: ${said}")
endif()
if(NOT said MATCHES "([0-9]+) lines/s in all" OR NOT said MATCHES "last after ([0-9.]+) s")
  message(FATAL_ERROR "the benchmark's line does not give its rate and time: ${said}")
endif()
string(REGEX MATCH "([0-9]+) lines/s in all" found "${said}")
set(rate "${CMAKE_MATCH_1}")
string(REGEX MATCH "last after ([0-9.]+) s" found "${said}")
set(seconds "${CMAKE_MATCH_1}")
# The rate is printed whole and the time to the millisecond: their product
# is within a few lines of what was sent when the time is not tiny.
string(REPLACE "." "" milliseconds "${seconds}")
math(EXPR milliseconds "${milliseconds}")
math(EXPR sent "${rate} * ${milliseconds} / 1000")
math(EXPR low "600 * 90 / 100")
math(EXPR high "600 * 110 / 100")
if(sent LESS low OR sent GREATER high)
  message(FATAL_ERROR "the benchmark counts ${sent} lines sent, not 600: ${said}")
endif()
