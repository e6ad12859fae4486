# Bounded mutation runs of the SFZ reader, of pack import and of the readers of audio and MIDI
# files (each input within a time and a memory bound); the sanitizer pass of the test command
# runs them again with more inputs (ORVELLE_FUZZ_ITERATIONS).
orvelle_add_test(library_fuzz
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/HostileFuzzTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ReaderFuzzTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LibraryFixtures.cpp)
