orvelle_add_test(library_presets
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/PresetStateTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PluginStateTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PresetFilesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PresetCatalogueTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PresetLoadingTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/HostRestoreTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/StateFuzzTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LibraryFixtures.cpp
        ${CMAKE_SOURCE_DIR}/tests/core/EngineTestRig.cpp)

orvelle_add_test(library_factory
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/FactoryContentTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LibraryFixtures.cpp
        ${CMAKE_SOURCE_DIR}/tests/core/EngineTestRig.cpp)
