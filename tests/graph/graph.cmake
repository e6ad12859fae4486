orvelle_add_test(graph ALLOCATION_COUNTING SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ModuleCatalogueTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModuleBaseTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GraphStructureTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IdPatternTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DefaultWiringTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SignalPathTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConnectionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BindingsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RealtimeSafetyTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CableSoakTest.cpp)
