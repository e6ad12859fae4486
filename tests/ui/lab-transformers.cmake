# The transformer settings pages, the edit card and the overlay, on a real engine: controls
# moved with synthetic events, the chord manager rendered offline block by block.
orvelle_add_test(ui_transformers
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/UiTestSupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/XErrors.cpp
        ${CMAKE_CURRENT_LIST_DIR}/lab/TransformerSettingsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/lab/TransformerScreenshotsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/EditorTestSupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/ScreenGrab.cpp
        ${CMAKE_SOURCE_DIR}/tests/core/EngineTestRig.cpp
    DEFINITIONS
        ORVELLE_CARD_SHOTS_DIR="${CMAKE_BINARY_DIR}/transformer-cards")
find_package(X11 REQUIRED)
target_link_libraries(test_ui_transformers PRIVATE X11::X11)
target_include_directories(test_ui_transformers PRIVATE ${CMAKE_SOURCE_DIR}/tests/core ${CMAKE_SOURCE_DIR}/tests/chords
                                                        ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/editor)
