orvelle_add_bench(library_presets
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PresetBench.cpp)
