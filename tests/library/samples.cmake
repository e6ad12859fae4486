orvelle_add_test(library_samples
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/SampleStoreTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PitchDetectorTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SampleManagerTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/AudioPreviewTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LibraryFixtures.cpp)
