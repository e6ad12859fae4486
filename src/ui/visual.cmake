# The visualisers and displays: the editor's OpenGL context, render views and programs, the
# oscilloscopes, the blob with its look files and settings panel, the filter and EQ responses,
# the LFO wave and the waveform views. GUI code, except the EQ response manager (DSP headers
# only), which the engine owns.
target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/visual/AudioVisualizerRenderProgram.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/BlobConfig.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/BlobControlLayout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/BlobLookFiles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/BlobRenderProgram.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/BlobView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/ColourChangeButton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/ContextManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/FramePacer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/FrameSchedule.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/DdsCubeMap.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/EnvelopeNoteFeedback.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/FilterResponse.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/FilterResponseManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/FilterVisualizer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/MasterEQDisplay.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/Matrix4.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/OscilloscopeRenderProgram.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/OscilloscopeTrace.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/OscilloscopeView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/PreviewWaveformView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/RenderProgram.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/RenderView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/ShaderSources.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/SphereMesh.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/VisualizerPrograms.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/WaveDisplay.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/WaveformView.cpp)
