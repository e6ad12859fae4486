orvelle_add_bench(dsp_effects SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/EffectBlocksBench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DynamicsBench.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/AllocationCounting.cpp)
