# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a C++ file of src, tests or bench differs from what clang-format makes of it, and names
# the first difference of each. Run by the format target:
#   cmake -DCLANG_FORMAT=clang-format -DSOURCE_DIR=<the source folder> -P cmake/CheckFormat.cmake
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/tests/*.cpp ${SOURCE_DIR}/tests/*.h
     ${SOURCE_DIR}/bench/*.cpp ${SOURCE_DIR}/bench/*.h)
list(SORT files)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${files} WORKING_DIRECTORY ${SOURCE_DIR}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Not formatted as .clang-format says; clang-format -i <file> formats a file.")
endif()
list(LENGTH files count)
message(STATUS "${count} files formatted as .clang-format says")
