orvelle_add_bench(graph SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/GraphBench.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/StandInModules.cpp)
