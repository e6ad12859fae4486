target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/sources/ModuleConventions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sources/RoutingNodes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sources/Vca.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sources/OutModule.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sources/Crossfader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sources/Adsr.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sources/LfoShapes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sources/Lfo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sources/KeyFollow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sources/Trigger.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sources/PerformMod.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sources/Atmosphere.cpp)
