orvelle_add_bench(theory SOURCES ${CMAKE_CURRENT_LIST_DIR}/TheoryBench.cpp)
