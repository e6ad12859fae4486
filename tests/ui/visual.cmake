# The visualisers and displays: the OpenGL plumbing, the oscilloscope and the blob under Mesa on
# the virtual display (frames read back with glReadPixels), their logic without GL, the blob's look
# files; curves rendered into images and measured against closed-form filter responses, handles
# driven with synthetic mouse events, against the real engine; the oscilloscopes inside the real
# editor with a sounding chord, read back from the screen. Needs an X display (xvfb-run).
orvelle_add_test(ui_visual
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/UiTestSupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/XErrors.cpp
        ${CMAKE_CURRENT_LIST_DIR}/GLHarness.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RenderPlumbingTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/OscilloscopeTraceTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/OscilloscopeRenderTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/BlobConfigTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/BlobRendererTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/BlobViewTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/EnvelopeNoteFeedbackTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/FilterResponseTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/FilterResponseManagerTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/FilterVisualizerTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/MasterEQDisplayTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/WaveDisplayTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/WaveformViewTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/EditorTestSupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/EditorOscilloscopesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RestingTest.cpp)
find_package(X11 REQUIRED)
target_link_libraries(test_ui_visual PRIVATE X11::X11)
target_include_directories(test_ui_visual PRIVATE ${CMAKE_CURRENT_LIST_DIR})
