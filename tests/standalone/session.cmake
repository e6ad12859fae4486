# A whole session of the built standalone, as a person uses it: real X input from xdotool on an
# X server of the test's own, the app's output heard through its test sink, a fresh data folder
# with the factory content; its sound is also replayed through the offline renderer. One test case, labelled "session" (ctest -L session).
# It needs the offline renderer, so it exists only where the benchmarks are built.
if(ORVELLE_BUILD_BENCH)
find_package(X11 REQUIRED)

add_executable(test_session
    ${CMAKE_CURRENT_LIST_DIR}/EndToEndSessionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StandaloneTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../support/AllocationCounting.cpp)
target_link_libraries(test_session PRIVATE orvelle_test_support orvelle_warnings X11::X11)

orvelle_add_checkout_paths(test_session
    ${CMAKE_CURRENT_LIST_DIR}/EndToEndSessionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StandaloneTestSupport.cpp)
target_compile_definitions(test_session PRIVATE
    ORVELLE_STANDALONE_PATH="$<TARGET_FILE:Orvelle_Standalone>"
    ORVELLE_FACTORY_CONTENT_PATH="$<TARGET_FILE:orvelle_factory_content>"
    ORVELLE_RENDER_PATH="$<TARGET_FILE:orvelle_render>")
add_dependencies(test_session Orvelle_Standalone orvelle_factory_content orvelle_render)

add_test(NAME session.EndToEnd.APersonsSessionFromFreshDataToARestartedApp COMMAND test_session)
set_tests_properties(session.EndToEnd.APersonsSessionFromFreshDataToARestartedApp PROPERTIES
    LABELS "session" TIMEOUT 900
    # The session drives the whole app, its OpenGL views drawn by Mesa's software renderer, and
    # each step waits for what a person would see. Beside a full run of other test processes
    # (many of them rendering OpenGL too, each renderer with a thread per core) its first steps
    # could wait minutes for the app; alone it takes under a minute. So it runs by itself.
    RUN_SERIAL TRUE)
endif()
