target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/toolkit/AudioMidiSettingsLAF.cpp)
