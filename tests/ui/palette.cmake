# The palette keyboards: MIDI export files (read back with python3-mido) and the MIDI import into
# the engine's palette.
orvelle_add_test(ui_palette
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/palette/ChordKeyLabelTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/palette/PaletteMidiTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/palette/SessionKeyToChordsTest.cpp
        ${CMAKE_SOURCE_DIR}/tests/core/EngineTestRig.cpp)
target_include_directories(test_ui_palette PRIVATE ${CMAKE_SOURCE_DIR}/tests/core)
