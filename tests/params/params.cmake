orvelle_add_test(params SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AudioParamTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParameterIdsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParameterListingTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParameterManagerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RangeHelpersTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ValueTextsTest.cpp)
