orvelle_add_test(library_instruments
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/InstrumentRecordTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/InstrumentManagerTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SimplerManagerTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/InstrumentImportTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LibraryFixtures.cpp)
