orvelle_add_bench(dsp_samplers SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SamplersBench.cpp)
