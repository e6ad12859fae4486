# The effect chains, the effects' building blocks and DSP kit, and the offline effect harness
# (tests/dsp/effects/EffectHarness.*) that every effect's tests build on: later effect tests add
# their files to this list.
orvelle_add_test(dsp_effects ALLOCATION_COUNTING SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/effects/EffectHarness.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/EffectHarnessTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/EffectChainTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/BuildingBlocksTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/DspKitTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/LimiterTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/DecibelGainsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/CosineLanesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/BandCompressorTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/EqTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/OTTCompressorTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/ReverbEngineTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/ReverbEngineReferenceTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/ReferenceReverbEngine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/ReverbTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/DelayTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/ChorusTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/LazerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/CrusherTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/BiquadShapeDesignTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/WaveshaperTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/TapeDriveTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/VintageTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/OutputGainBottomTest.cpp)
