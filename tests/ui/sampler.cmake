# The instrument editor's panels and dialogs against the real engine and editor under Xvfb:
# name checks, import dialogs and actions (choosers through their seam), drop import, the
# instrument browser.
orvelle_add_test(ui_sampler
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/UiTestSupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/XErrors.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/EditorTestSupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/ScreenGrab.cpp
        ${CMAKE_CURRENT_LIST_DIR}/sampler/SamplerUiFixtures.cpp
        ${CMAKE_CURRENT_LIST_DIR}/sampler/InstrumentNamesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/sampler/GroupsPanelTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/sampler/MappingEditorFixture.cpp
        ${CMAKE_CURRENT_LIST_DIR}/sampler/SampleListPanelTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/sampler/SampleEditPanelTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/sampler/SampleMappingTopBarTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/sampler/MappingPlaybackTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/sampler/SampleBrowserTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/sampler/MappingGridTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/sampler/GridKeyboardTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/sampler/MappingTableTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/sampler/MappingValuesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/sampler/SampleBoxTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/sampler/SampleFileMovesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/sampler/ImportActionsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/sampler/DropImportTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/sampler/InstrumentBrowserTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/sampler/InstrumentEditorTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/sampler/SamplePathsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/sampler/SamplerPiecesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/sampler/SampleEditorOverlayTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/sampler/RootNotePickerTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/sampler/SampleEditorTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/sampler/SimplerPanelTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/sampler/ChromatPanelTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/sampler/EngineColumnSamplersTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/sampler/SuperSawOptionsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/sampler/SamplerShotsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/editor/ScreenGrab.cpp
        ${CMAKE_CURRENT_LIST_DIR}/sampler/SamplerScreenshotsTest.cpp)
find_package(X11 REQUIRED)
target_link_libraries(test_ui_sampler PRIVATE X11::X11)
target_include_directories(test_ui_sampler PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/editor ${CMAKE_CURRENT_LIST_DIR}/../dsp)
# The keyboard under the mapping grid leaves a picture of itself here.
target_compile_definitions(test_ui_sampler PRIVATE ORVELLE_SAMPLER_SHOTS_DIR="${CMAKE_BINARY_DIR}/sampler-grid"
                                                   ORVELLE_SAMPLER_PAGES_DIR="${CMAKE_BINARY_DIR}/sampler-shots")
