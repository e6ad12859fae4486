# The standalone application: its key map, holder, window and the built program itself. The
# window tests need an X display (the test command runs ctest under xvfb-run); the tests that
# start the program itself need the built Orvelle_Standalone.
find_package(X11 REQUIRED)

orvelle_add_test(standalone
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/StandaloneTestSupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ComputerKeyboardTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PluginHolderTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/FilterWindowTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/StandaloneAppTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/StandaloneDeviceManagerTest.cpp
    DEPENDS Orvelle_Standalone
    ALLOCATION_COUNTING
    DEFINITIONS
        ORVELLE_STANDALONE_PATH="$<TARGET_FILE:Orvelle_Standalone>")

target_link_libraries(test_standalone PRIVATE X11::X11)
