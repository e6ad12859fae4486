# The crusher, the waveshaper, the tape drive and the vintage effect per block, and the time an
# impulse-response change takes to be heard; links the allocation counter to report allocations.
orvelle_add_bench(dsp_drive SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DriveEffectsBench.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/AllocationCounting.cpp)
