# The palette keyboards: chord keys pressed with synthetic mouse events on a real engine, key
# labels, MIDI export files (read back with python3-mido), the MIDI import into the engine's
# palette and the session key save. Screenshots go to <build>/palette-keys; the keyboard area in
# the real editor (OpenGL on, read back from the X server) to <build>/keyboard-area.
orvelle_add_test(ui_palette
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/UiTestSupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/XErrors.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/EditorTestSupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/palette/ChordKeyLabelTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/palette/ChordPaletteEditDialogTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/palette/ChordsEditorShotsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/palette/ChromaticKeyboardTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/palette/GlissandoTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/palette/GroovePaletteComboBoxTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/palette/KeyboardAreaTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/palette/KeyboardAreaShotsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/palette/KeyboardHeaderTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/palette/KeyScaleSelectorTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/palette/MidiImportDialogTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/palette/PaletteBlackKeyTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/palette/PaletteEditSoundTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/palette/PaletteMidiTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/palette/PaletteRollEditorTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/palette/PaletteSlotRowTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/palette/RollingDiceButtonTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/palette/PaletteWhiteKeyTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/palette/PianoRollTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/palette/SessionKeyToChordsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/ScreenGrab.cpp
        ${CMAKE_SOURCE_DIR}/tests/core/EngineTestRig.cpp
    DEFINITIONS
        ORVELLE_PALETTE_SHOTS_DIR="${CMAKE_BINARY_DIR}/palette-keys")
find_package(X11 REQUIRED)
target_link_libraries(test_ui_palette PRIVATE X11::X11)
target_include_directories(test_ui_palette PRIVATE ${CMAKE_SOURCE_DIR}/tests/core ${CMAKE_SOURCE_DIR}/tests/dsp ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/editor)

# The chords editor's screenshots at the largest zoom need a tall screen: a display of their own.
find_program(ORVELLE_XVFB_RUN xvfb-run)
if(ORVELLE_XVFB_RUN)
    add_test(NAME ui_palette.ChordsEditorShots.OnATallScreen
        COMMAND ${ORVELLE_XVFB_RUN} -a -s "-screen 0 3000x2100x24"
                $<TARGET_FILE:test_ui_palette> --gtest_filter=ChordsEditorShots.*)
endif()
