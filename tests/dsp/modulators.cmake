orvelle_add_test(dsp_modulators ALLOCATION_COUNTING SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ModuleConventionsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RoutingNodesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AmplifierOutputTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LayerCablesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CrossfaderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AdsrTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LfoTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KeyFollowTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PerformModTriggerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VoiceHarnessTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModulatorGraphTest.cpp)
