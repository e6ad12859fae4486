orvelle_add_bench(library_instruments
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/InstrumentBench.cpp)
