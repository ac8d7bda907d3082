# SPDX-License-Identifier: MIT
# The section index and section data formats, shared by the engine and the
# authoring tool.
add_library(proctor_section STATIC ${CMAKE_CURRENT_SOURCE_DIR}/section_format.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/line_block.cpp ${CMAKE_CURRENT_SOURCE_DIR}/section_store.cpp)
target_link_libraries(proctor_section PUBLIC proctor_console)

if(BUILD_TESTING)
    proctor_test(section_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/section_format_test.cpp
                 ${CMAKE_CURRENT_SOURCE_DIR}/section_store_test.cpp
                 LIBS proctor_section proctor_test_support)
endif()
