# The grains effect per 64-sample block in each mode at 48 and 96 kHz; allocation counting is
# linked in so that the benchmark reports the allocations of its timed blocks.
orvelle_add_bench(grains SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/GrainsBench.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/AllocationCounting.cpp)
