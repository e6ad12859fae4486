# The install step: both ways of installing lay out the deliverables where the README says, and
# the test host loads the installed VST3 and VST2 (InstallCheck.sh says what is checked).
add_test(NAME plugin.Install.LaysOutTheDeliverablesAndHostsLoadThem
    COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/InstallCheck.sh" "${CMAKE_BINARY_DIR}" "$<TARGET_FILE:test_plugin>")
set_tests_properties(plugin.Install.LaysOutTheDeliverablesAndHostsLoadThem PROPERTIES TIMEOUT 600)
