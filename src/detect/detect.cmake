# Chord detection: the front and its workers, the MIDI run, and the note and chord stages.
target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AudioChordExtractor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChordExtraction.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChordExtractorThread.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DetectedChord.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MidiChordExtractor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MidiFileNotes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MidiListNotes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/chords/DetectedNotesExport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/chords/KeyDetection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/chords/LongNoteChords.cpp
    ${CMAKE_CURRENT_LIST_DIR}/chords/NoteCleanup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/chords/NoteListChords.cpp
    ${CMAKE_CURRENT_LIST_DIR}/chords/OnsetRegionChords.cpp
    ${CMAKE_CURRENT_LIST_DIR}/chords/ShortNoteValidation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/transcription/NoteConverter.cpp)

# Separation, the feature model, the transcription networks and their weights.
target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/networks/CnnModelSet.cpp
    ${CMAKE_CURRENT_LIST_DIR}/networks/NetworkWeights.cpp
    ${CMAKE_CURRENT_LIST_DIR}/separation/DemucsONNX.cpp
    ${CMAKE_CURRENT_LIST_DIR}/transcription/BasicPitch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/transcription/Features.cpp)
# The per-frame convolutions are the run's hot loop; they are vectorised over output channels.
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/networks/CnnModelSet.cpp APPEND PROPERTY COMPILE_OPTIONS -O3)

# Audio loading, resampling and the MP3 file and frame levels.
target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/audio/AudioFileLoading.cpp
    ${CMAKE_CURRENT_LIST_DIR}/audio/Mp3AudioFormat.cpp
    ${CMAKE_CURRENT_LIST_DIR}/audio/Mp3File.cpp
    ${CMAKE_CURRENT_LIST_DIR}/audio/Mp3Frame.cpp
    ${CMAKE_CURRENT_LIST_DIR}/audio/Mp3Layer12.cpp
    ${CMAKE_CURRENT_LIST_DIR}/audio/Mp3Layer3.cpp
    ${CMAKE_CURRENT_LIST_DIR}/audio/Mp3Synthesis.cpp
    ${CMAKE_CURRENT_LIST_DIR}/audio/Mp3Tables.cpp
    ${CMAKE_CURRENT_LIST_DIR}/audio/OutsideAudio.cpp
    ${CMAKE_CURRENT_LIST_DIR}/audio/StreamResampler.cpp)
# The IMDCT and the synthesis filterbank are the decoder's hot loops.
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/audio/Mp3Layer3.cpp ${CMAKE_CURRENT_LIST_DIR}/audio/Mp3Synthesis.cpp
    APPEND PROPERTY COMPILE_OPTIONS -O3)
