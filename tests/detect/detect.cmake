# The MIDI fixtures are written at build time by a script of ours with Debian's python3-mido
# (scripts/setup.sh installs it), so their contents follow from plain note lists in the script.
set(ORVELLE_MIDI_FIXTURE_DIR "${CMAKE_CURRENT_BINARY_DIR}/detect-midi-fixtures")
add_custom_command(
    OUTPUT "${ORVELLE_MIDI_FIXTURE_DIR}/block_chords.mid"
    COMMAND /usr/bin/python3 "${CMAKE_CURRENT_LIST_DIR}/make_midi_fixtures.py" "${ORVELLE_MIDI_FIXTURE_DIR}"
    DEPENDS "${CMAKE_CURRENT_LIST_DIR}/make_midi_fixtures.py"
    COMMENT "Writing the MIDI fixtures of the chord-detection tests")
add_custom_target(detect_midi_fixtures DEPENDS "${ORVELLE_MIDI_FIXTURE_DIR}/block_chords.mid")

# The MP3 fixtures: tones encoded by Debian's lame, with mpg123's reading of each file as the
# reference (both installed by scripts/setup.sh).
set(ORVELLE_MP3_FIXTURE_DIR "${CMAKE_CURRENT_BINARY_DIR}/detect-mp3-fixtures")
add_custom_command(
    OUTPUT "${ORVELLE_MP3_FIXTURE_DIR}/manifest.txt"
    COMMAND "${CMAKE_CURRENT_LIST_DIR}/make_mp3_fixtures.sh" "${ORVELLE_MP3_FIXTURE_DIR}"
    DEPENDS "${CMAKE_CURRENT_LIST_DIR}/make_mp3_fixtures.sh"
    COMMENT "Encoding the MP3 fixtures of the chord-detection tests")
add_custom_target(detect_mp3_fixtures DEPENDS "${ORVELLE_MP3_FIXTURE_DIR}/manifest.txt")

orvelle_add_test(detect
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/AudioLoadingTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/AudioRunTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ChordExtractionFrontTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/DetectedChordTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/DetectedNotesExportTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/FeatureModelTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/KeyDetectionTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LongNoteChordsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/MidiChordRunTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/MidiListChordsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/NetworkLayersTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/NetworkWeightsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/NoteCleanupTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/NoteConverterTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/NoteListChordsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SeparationTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TrainedTranscriptionTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TranscriptionTest.cpp
    DEPENDS detect_midi_fixtures
    DEFINITIONS ORVELLE_MIDI_FIXTURES="${ORVELLE_MIDI_FIXTURE_DIR}" ORVELLE_DETECT_RENDERS="${CMAKE_CURRENT_LIST_DIR}/renders")

# The MP3 decoder on its own (small enough for the AddressSanitizer pass, which runs its fuzz
# test at 100,000 inputs): frames and files, the generated tables, and the decoded samples of
# lame, twolame and our own Layer I files against mpg123's.
orvelle_add_test(detect_mp3
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/Mp3ContainerTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/Mp3DecodingTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/Mp3FuzzTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/Mp3FuzzTarget.cpp
        ${CMAKE_CURRENT_LIST_DIR}/Mp3TablesTest.cpp
    DEPENDS detect_mp3_fixtures
    DEFINITIONS ORVELLE_MP3_FIXTURES="${ORVELLE_MP3_FIXTURE_DIR}")

# The committed tables are what their generator makes of JUCE's module source (skipped, with the
# reason, where that source is not installed).
add_test(NAME detect_mp3.Generator.RegeneratingGivesTheCommittedTables
    COMMAND /usr/bin/python3 "${CMAKE_SOURCE_DIR}/src/detect/audio/make_mp3_tables.py"
            --check "${CMAKE_SOURCE_DIR}/src/detect/audio/Mp3Tables.cpp")
set_tests_properties(detect_mp3.Generator.RegeneratingGivesTheCommittedTables PROPERTIES SKIP_RETURN_CODE 77)

# The same fuzz target under libFuzzer, for clang builds that ask for it:
#   cmake -DORVELLE_MP3_LIBFUZZER=ON -DCMAKE_CXX_COMPILER=clang++ ...; ./tests/fuzz_mp3 -runs=1000000
option(ORVELLE_MP3_LIBFUZZER "Build the MP3 decoder's libFuzzer target (clang only)" OFF)
if(ORVELLE_MP3_LIBFUZZER AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(fuzz_mp3 ${CMAKE_CURRENT_LIST_DIR}/Mp3FuzzTarget.cpp)
    target_compile_definitions(fuzz_mp3 PRIVATE ORVELLE_LIBFUZZER_MAIN=1)
    target_compile_options(fuzz_mp3 PRIVATE -fsanitize=fuzzer,address)
    target_link_options(fuzz_mp3 PRIVATE -fsanitize=fuzzer,address)
    target_link_libraries(fuzz_mp3 PRIVATE orvelle_system)
endif()
