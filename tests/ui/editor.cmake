# The editor shell: the plug-in editor, main window, bars, pages and dialogs, driven with
# synthetic events under Xvfb; screenshots of every page go to <build>/editor-pages (those drawn
# through OpenGL and grabbed from the screen to <build>/editor-pages/opengl).
orvelle_add_test(ui_editor
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/UiTestSupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/XErrors.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/EditorTestSupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/EditorWindowTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/MainWindowTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/BarsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/SettingsPagesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/ScreenshotsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/GlScreenshotsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/DialogShotsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/ScreenGrab.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/FxScreenshotsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/MacroDragTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/MacroSliderTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/MacroPopupTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/MacroKnobTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/MacroPageTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/MacroDotTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/PackColoursTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/MasterSliderTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/BalanceTextTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/CrossfaderSliderTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/CrossfaderPanelTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/MixPlaceTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/SoundTabsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/EngineColumnsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/ConnectionListTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/KeyboardModControlsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/LfoPanelTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/VolumePanelTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/SoundTabsShotsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/EnvelopeTabTest.cpp
    DEFINITIONS
        ORVELLE_EDITOR_SHOTS_DIR="${CMAKE_BINARY_DIR}/editor-pages")
find_package(X11 REQUIRED)
target_link_libraries(test_ui_editor PRIVATE X11::X11)
target_include_directories(test_ui_editor PRIVATE ${CMAKE_CURRENT_LIST_DIR})

# The zoom fit on a display 1040 pixels high, in a virtual display of its own.
find_program(ORVELLE_XVFB_RUN xvfb-run)
if(ORVELLE_XVFB_RUN)
    add_test(NAME ui_editor.ZoomFit.OnA1040PixelScreen
        COMMAND ${ORVELLE_XVFB_RUN} -a -s "-screen 0 1920x1040x24"
                $<TARGET_FILE:test_ui_editor> --gtest_filter=EditorWindow.OnA1040PixelScreenAStoredZoomOfTwoFitsTheScreen)
    set_tests_properties(ui_editor.ZoomFit.OnA1040PixelScreen PROPERTIES FAIL_REGULAR_EXPRESSION "SKIPPED")
endif()
