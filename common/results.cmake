# The results loader and results table that the three report programs share.
add_library(proctor_results STATIC ${CMAKE_CURRENT_SOURCE_DIR}/results_loader.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/report_start.cpp)
target_link_libraries(proctor_results PUBLIC proctor_console proctor_parms)

if(BUILD_TESTING)
    proctor_test(results_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/results_loader_test.cpp
                 LIBS proctor_results proctor_test_support)

    # What the report programs' tests share: a data directory and recorded runs.
    add_library(proctor_report_fixture STATIC ${CMAKE_CURRENT_SOURCE_DIR}/report_fixture.cpp)
    target_link_libraries(proctor_report_fixture PUBLIC proctor_test_support)
endif()
