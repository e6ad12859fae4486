# The UI toolkit: components painted into images and probed at known coordinates, synthetic
# mouse events, fades and timers driven tick by tick. Needs an X display (xvfb-run).
orvelle_add_test(ui_toolkit
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/UiTestSupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/XErrors.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TextStylesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LooksTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/DrawingTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/DialogsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/FadesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ContainersTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ButtonsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ParamControlsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/EnvelopeControlTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PlainSlidersTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PopupsAndButtonsTest.cpp
    # ui_toolkit.Gallery runs the gallery program (gallery.cmake), so building the toolkit's
    # tests builds it too.
    DEPENDS orvelle_toolkit_gallery)
find_package(X11 REQUIRED)
target_link_libraries(test_ui_toolkit PRIVATE X11::X11)
