# The tube distortion per 64-sample block at 48 kHz, stage by stage and as a whole module, one
# rebuild of the ten-port matrix, and a whole prepare; the allocation counter reports the
# allocations of the timed blocks.
orvelle_add_bench(dsp_tube SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/TubeBench.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/AllocationCounting.cpp)
