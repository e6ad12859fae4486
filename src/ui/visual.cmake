# The visualisers: the editor's OpenGL context, render views and programs, the oscilloscopes and
# the blob with its look files and settings panel.
target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/visual/AudioVisualizerRenderProgram.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/BlobConfig.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/BlobControlLayout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/BlobLookFiles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/BlobRenderProgram.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/BlobView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/ColourChangeButton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/ContextManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/DdsCubeMap.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/Matrix4.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/OscilloscopeRenderProgram.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/OscilloscopeTrace.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/OscilloscopeView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/RenderProgram.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/RenderView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/ShaderSources.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/SphereMesh.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/VisualizerPrograms.cpp)
