# cmake -DINPUT=<file> -DOUTPUT=<file.gz> -P GzipFile.cmake
# Compressed as Debian wants documentation and manual pages: the most, without a name or time
# stamp, so the same input always gives the same bytes.
execute_process (COMMAND gzip -9 -n -c ${INPUT} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE result)
if (NOT result EQUAL 0)
    file (REMOVE ${OUTPUT})
    message (FATAL_ERROR "gzip could not compress ${INPUT}")
endif()
