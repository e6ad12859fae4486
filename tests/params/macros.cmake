orvelle_add_test(params_macros SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MacroManagerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModManagerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RandomiseRulesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RandomiserTest.cpp)
