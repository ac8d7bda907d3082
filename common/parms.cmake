# SPDX-License-Identifier: MIT
# The installation parameters reader, linked by every program that reads PARMS.TXT.
add_library(proctor_parms STATIC ${CMAKE_CURRENT_SOURCE_DIR}/parms.cpp)
target_link_libraries(proctor_parms PUBLIC proctor_console)

if(BUILD_TESTING)
    proctor_test(parms_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/parms_test.cpp
                 LIBS proctor_parms proctor_test_support)
endif()
