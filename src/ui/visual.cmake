# The displays: filter and EQ responses, the LFO wave, waveform views. GUI code, except the EQ
# response manager (DSP headers only), which the engine owns.
target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/visual/EnvelopeNoteFeedback.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/FilterResponse.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/FilterResponseManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/FilterVisualizer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/MasterEQDisplay.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/PreviewWaveformView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/WaveDisplay.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/WaveformView.cpp)
