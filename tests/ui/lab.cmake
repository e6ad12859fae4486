# The Lab tab: typed chord symbols and the text page's pipeline, the detection pages and the
# landing page, on a real engine, under Xvfb.
orvelle_add_test(ui_lab
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/UiTestSupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/XErrors.cpp
        ${CMAKE_CURRENT_LIST_DIR}/lab/ChordTextTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/lab/ChordsViaTextTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/lab/DragHintOverlayTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/lab/LabCachesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/lab/LabDetectionTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/lab/LabFiles.cpp
        ${CMAKE_CURRENT_LIST_DIR}/lab/LabPreviewKeysTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/lab/LabScreenshotsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/lab/LabSuccessPageTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/EditorTestSupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/ScreenGrab.cpp
        ${CMAKE_CURRENT_LIST_DIR}/lab/LabTabTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/lab/LabWidgetsTest.cpp
        ${CMAKE_SOURCE_DIR}/tests/core/EngineTestRig.cpp
    DEFINITIONS
        ORVELLE_DETECT_RENDERS="${CMAKE_SOURCE_DIR}/tests/detect/renders"
        ORVELLE_LAB_SHOTS_DIR="${CMAKE_BINARY_DIR}/lab-pages")
find_package(X11 REQUIRED)
target_link_libraries(test_ui_lab PRIVATE X11::X11)
target_include_directories(test_ui_lab PRIVATE ${CMAKE_SOURCE_DIR}/tests/core ${CMAKE_SOURCE_DIR}/tests/detect ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/editor)
