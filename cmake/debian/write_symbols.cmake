# The symbols file of the shared library's package, from the symbols the library exports:
#   cmake -DNM=nm -DLIBRARY=libamberlode.so.0.1.0 -DSONAME=libamberlode.so.0.1
#         -DPACKAGE=libamberlode0.1 -DVERSION=0.1.0 -DOUTPUT=symbols -P write_symbols.cmake
# One line per defined dynamic symbol, sorted, each with VERSION as the least version of the
# package that has it.
execute_process(
  COMMAND ${NM} --dynamic --defined-only --format=posix ${LIBRARY}
  OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" lines "${listing}")
set(symbols)
foreach(line IN LISTS lines)
  # "NAME TYPE VALUE SIZE"; the version script names no version node, so every line is a
  # symbol.
  if(line MATCHES "^([^ ]+) [A-Za-z] ")
    list(APPEND symbols "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(SORT symbols)
if(NOT symbols)
  message(FATAL_ERROR "${LIBRARY} exports no symbol")
endif()
set(text "${SONAME} ${PACKAGE} #MINVER#\n")
foreach(symbol IN LISTS symbols)
  string(APPEND text " ${symbol}@Base ${VERSION}\n")
endforeach()
file(WRITE ${OUTPUT} "${text}")
