# The chord road: the chord manager's block step, the transformer player and its schedules, the
# flat transformer and the palette preview.
target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ArpeggiatorTransformer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BaseTransformer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChordManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChordManagerCaches.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PaletteFiles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChordMidiPlayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChordNotifications.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChordRecorder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MidiCapture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PaletteTriggerSequencer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlaylistTransformer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StrumTransformer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TransformerEvents.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TransformerPlayer.cpp)
