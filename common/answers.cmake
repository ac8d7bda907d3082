# SPDX-License-Identifier: MIT
# The attempt history, written by the engine and read by `proctor results`.
add_library(proctor_answers STATIC ${CMAKE_CURRENT_SOURCE_DIR}/answer_history.cpp)
target_link_libraries(proctor_answers PUBLIC proctor_console)

if(BUILD_TESTING)
    proctor_test(answer_history_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/answer_history_test.cpp
                 LIBS proctor_answers proctor_test_support)
endif()
