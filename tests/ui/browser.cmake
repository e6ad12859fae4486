# The preset and pack browser against a real engine and a fixture data folder of packs and
# presets: the preset list, rows, tag cloud, save dialog, packs panel, pack list, browser overlay
# and preset button, driven with synthetic events; the files on disk are checked after each
# step. Screenshots go to <build>/browser-shots. Needs an X display (xvfb-run).
orvelle_add_test(ui_browser
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/UiTestSupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/XErrors.cpp
        ${CMAKE_CURRENT_LIST_DIR}/browser/BrowserFixture.cpp
        ${CMAKE_CURRENT_LIST_DIR}/browser/PresetListTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/browser/PacksTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/browser/PresetButtonTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/EditorTestSupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/browser/BrowserInEditorTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/browser/BrowserShotsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/ScreenGrab.cpp
        ${CMAKE_SOURCE_DIR}/tests/core/EngineTestRig.cpp
    DEFINITIONS
        ORVELLE_BROWSER_SHOTS_DIR="${CMAKE_BINARY_DIR}/browser-shots")
find_package(X11 REQUIRED)
target_link_libraries(test_ui_browser PRIVATE X11::X11)
target_include_directories(test_ui_browser PRIVATE ${CMAKE_SOURCE_DIR}/tests/core ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/editor)
