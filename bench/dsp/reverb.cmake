# The reverb and the shimmer per 64-sample block; allocation counting is linked in so that the
# benchmark reports the allocations of its timed blocks.
orvelle_add_bench(reverb SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ReverbBench.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/AllocationCounting.cpp)
