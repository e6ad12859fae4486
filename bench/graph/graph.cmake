orvelle_add_bench(graph SOURCES ${CMAKE_CURRENT_LIST_DIR}/GraphBench.cpp)
