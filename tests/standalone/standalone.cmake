# The standalone application: its key map, holder, window and the built program itself. The
# window tests need an X display (the test command runs ctest under xvfb-run); the tests that
# start the program itself need the built Orvelle_Standalone (the rest test also the factory
# content generator).
find_package(X11 REQUIRED)

orvelle_add_test(standalone
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/StandaloneTestSupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ComputerKeyboardTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PluginHolderTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/FilterWindowTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/StandaloneAppTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/StandaloneDeviceManagerTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/EditorRestTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/XEventQueueWakerTest.cpp
    DEPENDS Orvelle_Standalone orvelle_factory_content
    ALLOCATION_COUNTING
    DEFINITIONS
        ORVELLE_STANDALONE_PATH="$<TARGET_FILE:Orvelle_Standalone>"
        ORVELLE_FACTORY_CONTENT_PATH="$<TARGET_FILE:orvelle_factory_content>")

target_link_libraries(test_standalone PRIVATE X11::X11)
