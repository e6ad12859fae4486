# The effect panels against the real engine: chain panels, the add cell, slot headers and frames,
# the insert and master slots, the mix tab. Needs an X display (xvfb-run).
orvelle_add_test(ui_fx
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/UiTestSupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/XErrors.cpp
        ${CMAKE_CURRENT_LIST_DIR}/FxPanelsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/FxMasterPanelsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/FxAnimationsTest.cpp)
find_package(X11 REQUIRED)
target_link_libraries(test_ui_fx PRIVATE X11::X11)
