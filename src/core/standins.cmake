# The least forms of the managers of subsystems that are not built yet; each file is replaced by
# its subsystem's real class.
target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/standins/AudioVisualizerRenderProgram.cpp
    ${CMAKE_CURRENT_LIST_DIR}/standins/BlobConfig.cpp
    ${CMAKE_CURRENT_LIST_DIR}/standins/VisualizerPrograms.cpp)
