orvelle_add_test(chords
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ArpeggiatorTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ChordCacheConcurrencyTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ChordItemTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ChordListsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ChordMidiPlayerThreadsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ChordPaletteTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ChordStyleTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/FileNameAndOpcodeTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/MidiFileTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PlaylistTransformerTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/StrumTransformerTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TransformerConfigTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/VoicingTransformsTest.cpp
    ALLOCATION_COUNTING)

orvelle_add_test(chords_road
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/CaptureAndRecordingTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ChordPresetBindingTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ChordRoadTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PaletteFilesTest.cpp
        ${CMAKE_SOURCE_DIR}/tests/core/EngineTestRig.cpp
    ALLOCATION_COUNTING)
target_include_directories(test_chords_road PRIVATE ${CMAKE_SOURCE_DIR}/tests/core)

orvelle_add_test(chords_render
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ChordRenderTest.cpp
        ${CMAKE_SOURCE_DIR}/tests/core/EngineTestRig.cpp)
target_include_directories(test_chords_render PRIVATE ${CMAKE_SOURCE_DIR}/tests/core ${CMAKE_SOURCE_DIR}/tests/dsp)
