target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Colours.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EventBuffer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Message.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MidiEvent.cpp)
