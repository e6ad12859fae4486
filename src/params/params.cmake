target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AudioParam.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModuleParameterCreators.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModuleParameterTables.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParameterIds.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParameterManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RangeHelpers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ValueTexts.cpp)
