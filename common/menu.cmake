# SPDX-License-Identifier: MIT
# The menu screen and the menus' error screen (main menu, reports menu).
add_library(proctor_menu STATIC
    ${CMAKE_CURRENT_LIST_DIR}/menu_screen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/menu_error_screen.cpp)
target_link_libraries(proctor_menu PUBLIC proctor_console)

if(BUILD_TESTING)
    proctor_test(menu_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/menu_screen_test.cpp
                ${CMAKE_CURRENT_LIST_DIR}/menu_error_screen_test.cpp
                ${CMAKE_CURRENT_LIST_DIR}/screen_layout_test.cpp
        LIBS proctor_menu proctor_test_support)
endif()
