orvelle_add_test(core_settings SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CheckedSaveTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CheckedXmlTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileAccessTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoggerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ResourcesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SettingsManagerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SettingsTest.cpp
    DEFINITIONS
        ORVELLE_RESOURCE_FOLDER="$<TARGET_PROPERTY:orvelle_resources,ORVELLE_RESOURCE_FOLDER>")
# The resource tests check the generator's naming rule directly.
target_include_directories(test_core_settings PRIVATE ${CMAKE_SOURCE_DIR}/resources/generator)
