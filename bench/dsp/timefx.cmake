# The delay, the chorus and the lazer; links the allocation counter to report allocations.
orvelle_add_bench(dsp_timefx SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/TimeEffectsBench.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/AllocationCounting.cpp)
