# cmake -DPROGRAM=path -DNM=nm -DREADELF=readelf -P check_plain_program.cmake
# Fails unless PROGRAM is built as a plain program: it loads no sanitizer
# runtime and exports no function of the standard library (std::...) of
# its own, so the shared libraries it loads call their own optimised
# copies of those functions rather than the program's.
execute_process(COMMAND ${READELF} --dynamic ${PROGRAM} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf cannot read ${PROGRAM}")
endif()
string(REGEX MATCHALL "Shared library: \\[lib(asan|ubsan|tsan|lsan)[^]]*\\]" runtimes "${dynamic}")
if(runtimes)
  message(FATAL_ERROR "${PROGRAM} loads a sanitizer runtime: ${runtimes}")
endif()
execute_process(COMMAND ${NM} --dynamic --defined-only --demangle ${PROGRAM} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm cannot read ${PROGRAM}")
endif()
string(REGEX MATCHALL "\n[0-9a-f]+ [A-Za-z] std::[^\n]*" own "\n${symbols}")
if(own)
  list(LENGTH own count)
  list(GET own 0 first)
  string(STRIP "${first}" first)
  message(FATAL_ERROR "${PROGRAM} exports ${count} standard library symbols of its own, the shared libraries "
                      "it loads call them in place of theirs; the first: ${first}")
endif()
message(STATUS "${PROGRAM} is a plain program")
