# The SQL record layer and the sample store over "Samples.db".
target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/sql/SqlValue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sql/SqlField.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sql/SqlDatabase.cpp
    ${CMAKE_CURRENT_LIST_DIR}/samples/PersistentStore.cpp)
target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/samples/PitchDetector.cpp
    ${CMAKE_CURRENT_LIST_DIR}/samples/AudioAnalyzer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SampleManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/previews/AudioPreview.cpp
    ${CMAKE_CURRENT_LIST_DIR}/previews/AudioPreviewManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/previews/AudioPreviewLoadJob.cpp
    ${CMAKE_CURRENT_LIST_DIR}/previews/PresetPreview.cpp
    ${CMAKE_CURRENT_LIST_DIR}/samples/SampleLoadJob.cpp)
