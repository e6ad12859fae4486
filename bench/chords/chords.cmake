orvelle_add_bench(chords SOURCES ${CMAKE_CURRENT_LIST_DIR}/ChordModelBench.cpp)
