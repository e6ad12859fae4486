target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/FXManagerEffects.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MacroManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MacroMapping.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RandomiseRules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Randomiser.cpp)
