orvelle_add_bench(core_model
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/EventBufferBench.cpp)
