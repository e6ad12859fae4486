# The settings pages of the palette's transformers, the card that shows one, and the overlay
# that places the card above its black key.
target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/lab/transformers/ArpTransformerSettings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lab/transformers/EditMidiTransformerDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lab/transformers/EditMidiTransformerPanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lab/transformers/MidiTransformerSettings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lab/transformers/ModRampTransformerSettings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lab/transformers/PlaylistTransformerSettings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lab/transformers/StrumTransformerSettings.cpp)
