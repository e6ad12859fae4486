orvelle_add_bench(chords SOURCES ${CMAKE_CURRENT_LIST_DIR}/ChordModelBench.cpp)

orvelle_add_bench(chords_road
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ChordRoadBench.cpp
        ${CMAKE_SOURCE_DIR}/tests/core/EngineTestRig.cpp
        ${CMAKE_SOURCE_DIR}/tests/support/TestSupport.cpp
        ${CMAKE_SOURCE_DIR}/tests/support/CataloguePorts.cpp)
target_include_directories(bench_chords_road PRIVATE ${CMAKE_SOURCE_DIR}/tests/core)
