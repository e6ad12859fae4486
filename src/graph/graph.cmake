target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AudioCable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AudioGraph.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AudioModule.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CableRouter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Connection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DefaultWiring.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GraphBindings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IdPattern.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModuleCatalogue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Node.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NodeManager.cpp)
