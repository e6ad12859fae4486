orvelle_add_test(plugin
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PluginHostTest.cpp
    DEPENDS Orvelle_VST3 Orvelle_VST
    DEFINITIONS
        ORVELLE_VST3_PATH="$<GENEX_EVAL:$<TARGET_PROPERTY:Orvelle_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
        ORVELLE_VST2_PATH="$<TARGET_FILE:Orvelle_VST>")
find_package(X11 REQUIRED)
target_link_libraries(test_plugin PRIVATE X11::X11)
