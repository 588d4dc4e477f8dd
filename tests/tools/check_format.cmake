# Runs clang-format in check mode over Corvane's own sources; fails on any difference.
file (GLOB_RECURSE sources
    ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h
    ${SOURCE_DIR}/tools/*.cpp ${SOURCE_DIR}/tools/*.h
    ${SOURCE_DIR}/tests/*.cpp ${SOURCE_DIR}/tests/*.h
    ${SOURCE_DIR}/bench/*.cpp
    ${SOURCE_DIR}/engine/*.cpp ${SOURCE_DIR}/engine/*.h)

execute_process (COMMAND ${CLANG_FORMAT} --dry-run --Werror ${sources}
    WORKING_DIRECTORY ${SOURCE_DIR}
    RESULT_VARIABLE result)

if (NOT result EQUAL 0)
    message (FATAL_ERROR "Some sources do not follow .clang-format; run: clang-format -i <file>")
endif()
