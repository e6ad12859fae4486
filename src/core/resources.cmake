target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/EmbeddedTypefaces.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImpulseResponses.cpp)
