# The visualisers: the OpenGL plumbing and the oscilloscope under Mesa on the virtual display
# (frames read back with glReadPixels), their logic without GL, and the blob's look files.
# Needs an X display (xvfb-run).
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
        ${CMAKE_CURRENT_LIST_DIR}/BlobViewTest.cpp)
find_package(X11 REQUIRED)
target_link_libraries(test_ui_visual PRIVATE X11::X11)
