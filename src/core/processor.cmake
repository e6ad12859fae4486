target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/OutputGuard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PluginProcessor.cpp)
# The output guard's test runs over every block the host gets; -O3 vectorises it.
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/OutputGuard.cpp APPEND PROPERTY COMPILE_OPTIONS -O3)
