# The Lab tab: typed chord symbols, the chord sequence pipeline, the detection pages.
target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/lab/ChordDetectionComponent.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lab/ChordDetectionFinishedSuccessState.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lab/ChordDetectionIdleState.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lab/ChordDetectionProcessingState.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lab/ChordDetectionState.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lab/ChordDisplayName.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lab/DetectedChordsToPalette.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lab/DragHintOverlay.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lab/FallingIconsAnimation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lab/ChordSequence.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lab/ChordSymbolParsing.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lab/ChordTextEditor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lab/ChordsViaText.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lab/LabIcons.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lab/LabMidiDragSource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lab/LabTab.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lab/LabPreviewKeys.cpp)
