orvelle_add_bench(dsp_modulators SOURCES ${CMAKE_CURRENT_LIST_DIR}/ModulatorBench.cpp)
