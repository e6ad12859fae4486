# All JUCE modules are compiled once into this static library. Everything else links it and
# takes over its definitions and include paths, so no module source is compiled twice.
add_library(juce_deps STATIC)

target_link_libraries(juce_deps
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_audio_basics
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_audio_utils
        juce::juce_dsp
        juce::juce_opengl
        juce::juce_recommended_config_flags
    PUBLIC
        PkgConfig::ORVELLE_CODEC_LIBS)

target_compile_definitions(juce_deps
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_VST=1
        JUCE_JACK=1
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
    INTERFACE
        $<TARGET_PROPERTY:juce_deps,COMPILE_DEFINITIONS>)

# The VST2 host side of juce_audio_processors needs the same header layer as the VST2 wrapper.
target_include_directories(juce_deps
    PUBLIC "${CMAKE_SOURCE_DIR}/third_party/vst2"
    INTERFACE $<TARGET_PROPERTY:juce_deps,INCLUDE_DIRECTORIES>)

# The fst headers mark the speaker constants JUCE maps as deprecated; that is not ours to fix.
target_compile_options(juce_deps PRIVATE -Wno-deprecated-declarations -Wno-cpp)

set_target_properties(juce_deps PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
