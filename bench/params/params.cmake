orvelle_add_bench(params
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/RebindBench.cpp)
