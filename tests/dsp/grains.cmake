# The grains effect: its real FFT against a direct DFT, the engine's stages against their
# closed forms and tables, the module through the offline effect harness. The concurrent test
# (two modules rendering at once) also runs under ThreadSanitizer.
orvelle_add_test(dsp_grains ALLOCATION_COUNTING SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/effects/EffectHarness.cpp
    ${CMAKE_CURRENT_LIST_DIR}/grains/RealFftTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/grains/GrainEngineTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/grains/GrainsModuleTest.cpp)
target_include_directories(test_dsp_grains PRIVATE ${CMAKE_CURRENT_LIST_DIR}/effects)
