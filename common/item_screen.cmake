# SPDX-License-Identifier: MIT
# The item screen's contract, shared by the engine and the authoring tool:
# where everything stands (a header) and what an info code means.
add_library(proctor_info_code STATIC ${CMAKE_CURRENT_SOURCE_DIR}/info_code.cpp)

if(BUILD_TESTING)
    proctor_test(item_screen_tests
        SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/info_code_test.cpp
                ${CMAKE_CURRENT_SOURCE_DIR}/item_screen_test.cpp
        LIBS proctor_info_code proctor_console proctor_test_support)
endif()
