# Bounded mutation runs of the SFZ reader and of pack import; the sanitizer pass of the test
# command runs them again with more inputs (ORVELLE_FUZZ_ITERATIONS).
orvelle_add_test(library_fuzz
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/HostileFuzzTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LibraryFixtures.cpp)
