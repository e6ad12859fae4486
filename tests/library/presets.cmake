orvelle_add_test(library_presets
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/PresetStateTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PluginStateTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PresetFilesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PresetCatalogueTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PresetLoadingTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/HostRestoreTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/StateFuzzTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PackOperationsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/DocumentSavesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LibraryFixtures.cpp
        ${CMAKE_SOURCE_DIR}/tests/core/EngineTestRig.cpp)

# The factory content on the build's content folder (the content step's output): the test
# builds it first.
orvelle_add_test(library_factory
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/FactoryContentTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/FactorySoundTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/FactoryRenderTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/FactoryFixtures.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LibraryFixtures.cpp
        # The offline renderer's library form: the presets are measured through it.
        ${CMAKE_SOURCE_DIR}/bench/core/OfflineRenderer.cpp
    DEPENDS orvelle_content
    DEFINITIONS ORVELLE_BUILD_CONTENT_DIR="${ORVELLE_CONTENT_DIR}")
target_include_directories(test_library_factory PRIVATE ${CMAKE_SOURCE_DIR}/bench/core)
# The guide's facts of the starter pack, checked against the factory content.
target_include_directories(test_library_factory PRIVATE ${CMAKE_SOURCE_DIR}/resources/generator)
