# The MIDI fixtures are written at build time by a script of ours with Debian's python3-mido
# (scripts/setup.sh installs it), so their contents follow from plain note lists in the script.
set(ORVELLE_MIDI_FIXTURE_DIR "${CMAKE_CURRENT_BINARY_DIR}/detect-midi-fixtures")
add_custom_command(
    OUTPUT "${ORVELLE_MIDI_FIXTURE_DIR}/block_chords.mid"
    COMMAND /usr/bin/python3 "${CMAKE_CURRENT_LIST_DIR}/make_midi_fixtures.py" "${ORVELLE_MIDI_FIXTURE_DIR}"
    DEPENDS "${CMAKE_CURRENT_LIST_DIR}/make_midi_fixtures.py"
    COMMENT "Writing the MIDI fixtures of the chord-detection tests")
add_custom_target(detect_midi_fixtures DEPENDS "${ORVELLE_MIDI_FIXTURE_DIR}/block_chords.mid")

orvelle_add_test(detect
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ChordExtractionFrontTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/DetectedChordTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/DetectedNotesExportTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/KeyDetectionTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LongNoteChordsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/MidiChordRunTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/NoteCleanupTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/NoteConverterTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/NoteListChordsTest.cpp
    DEPENDS detect_midi_fixtures
    DEFINITIONS ORVELLE_MIDI_FIXTURES="${ORVELLE_MIDI_FIXTURE_DIR}")
