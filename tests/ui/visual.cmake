# The displays: curves rendered into images and measured against closed-form filter responses,
# handles driven with synthetic mouse events, against the real engine. Needs an X display.
orvelle_add_test(ui_visual
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/UiTestSupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/XErrors.cpp
        ${CMAKE_CURRENT_LIST_DIR}/EnvelopeNoteFeedbackTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/FilterResponseTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/FilterResponseManagerTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/FilterVisualizerTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/MasterEQDisplayTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/WaveDisplayTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/WaveformViewTest.cpp)
find_package(X11 REQUIRED)
target_link_libraries(test_ui_visual PRIVATE X11::X11)
