# cmake -DNAMES=tool -DIN=template -DOUT=file -P completion.cmake: the bash completion with the
# arrangements' names as the program knows them.
execute_process(COMMAND ${NAMES} OUTPUT_VARIABLE KESTRINE_FLOWS OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
configure_file(${IN} ${OUT} @ONLY)
