orvelle_add_test(core_engine
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/AudioThreadAllocationTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/BlockRoadTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/EffectChainStateTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/EffectPresetsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/EngineConcurrencyTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/EngineInitTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/EngineModulesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/EngineRestTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/EngineSoundsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/EngineTestRig.cpp
        ${CMAKE_CURRENT_LIST_DIR}/GoldenRenderTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/KeyboardStateTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/KillVoicesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/OfflineRenderTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SynthAllocationTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/WorkingMemoryTest.cpp
        # The offline renderer's library form, shared with the tool and the benchmarks.
        ${CMAKE_SOURCE_DIR}/bench/core/OfflineRenderer.cpp)
target_include_directories(test_core_engine PRIVATE ${CMAKE_SOURCE_DIR}/bench/core)
