target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/BrcKeyboardState.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Engine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EngineSounds.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LiveValues.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Synth.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Voice.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WorkingMemory.cpp)
