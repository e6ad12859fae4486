orvelle_add_bench(dsp_oscillators SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/OscillatorBench.cpp)
