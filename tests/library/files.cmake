orvelle_add_test(library_files SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ContentFolderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileManagerTest.cpp)
