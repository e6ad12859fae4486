# The chord model: chord records, chord items and their note and voicing lists, the palette and
# its chord cache, grooves, MIDI lists and the transformer settings.
target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Chord.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChordGroovesItem.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChordGroovesList.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChordItem.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChordNoteLists.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChordPalette.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChordStyle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChordStyleLoader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChordTrees.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MidiFileReader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MidiList.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MidiFileName.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MidiListChords.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NoteItem.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PaletteDirtTracker.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScaleModeNames.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SfzOpcodes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StyleVoicing.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TimeItem.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TransformerConfig.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TransformerConfigList.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VoicingEntry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VoicingTransforms.cpp)
