orvelle_add_bench(detect SOURCES ${CMAKE_CURRENT_LIST_DIR}/DetectBench.cpp)
