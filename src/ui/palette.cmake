# The palette keyboards: MIDI export files and the MIDI import into palettes.
target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/palette/ChordKeyLabel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/palette/ChordNoteEdits.cpp
    ${CMAKE_CURRENT_LIST_DIR}/palette/ChordPaletteEditDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/palette/ChordPaletteComboBox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/palette/ChordPaletteKeyboard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/palette/ChromaticKeyboard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/palette/ChromaticKeyboardViewport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/palette/GroovePaletteComboBox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/palette/Keyboard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/palette/KeyboardHeader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/palette/KeyboardLegend.cpp
    ${CMAKE_CURRENT_LIST_DIR}/palette/KeyScaleSelector.cpp
    ${CMAKE_CURRENT_LIST_DIR}/palette/MidiPaletteImporter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/palette/PaletteImport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/palette/PaletteLibraryOrder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/palette/PageSnapPosition.cpp
    ${CMAKE_CURRENT_LIST_DIR}/palette/PaletteMidiFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/palette/PaletteBlackKey.cpp
    ${CMAKE_CURRENT_LIST_DIR}/palette/PaletteWhiteKey.cpp
    ${CMAKE_CURRENT_LIST_DIR}/palette/PaletteRollEditor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/palette/PaletteSaveAsDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/palette/PaletteSlotRow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/palette/PianoRoll.cpp
    ${CMAKE_CURRENT_LIST_DIR}/palette/RollingDiceButton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/palette/RootNoteButton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/palette/SessionKeyToChords.cpp)
