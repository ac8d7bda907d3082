# What an info code means, shared by the engine and the authoring tool.
add_library(proctor_info_code STATIC ${CMAKE_CURRENT_SOURCE_DIR}/info_code.cpp)

if(BUILD_TESTING)
    proctor_test(info_code_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/info_code_test.cpp
                 LIBS proctor_info_code proctor_test_support)
endif()
