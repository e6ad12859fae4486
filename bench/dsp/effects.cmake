orvelle_add_bench(dsp_effects SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/EffectBlocksBench.cpp)
