orvelle_add_bench(library_samples
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SampleStoreBench.cpp
            ${CMAKE_CURRENT_LIST_DIR}/SampleImportBench.cpp)
