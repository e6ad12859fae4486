# The editor's sound controls: the top bar's master level and the sound pages' panels.
target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/editor/sound/ADSRTab.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor/sound/CrossfaderPanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor/sound/CrossfaderSlider.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor/sound/EnginesTab.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor/sound/FilterPanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor/sound/HorizontalMasterSlider.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor/sound/InnerPanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor/sound/LfoConnPanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor/sound/LfoKeyboardControls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor/sound/LfoPanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor/sound/MasterVolumeLimiterSlider.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor/sound/LfoTab.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor/sound/ModRampControls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor/sound/MultiEnginePanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor/sound/SoundPanelTabContainer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor/sound/SynthPanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor/sound/VolumePanel.cpp)
