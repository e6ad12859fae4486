# The preset manager with the plug-in state, preset files, extras and the catalogue; the pack
# record.
target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PresetManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetCatalogue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/presets/ContentXml.cpp
    ${CMAKE_CURRENT_LIST_DIR}/presets/Preset.cpp
    ${CMAKE_CURRENT_LIST_DIR}/presets/PresetExtras.cpp
    ${CMAKE_CURRENT_LIST_DIR}/presets/StateFraming.cpp
    ${CMAKE_CURRENT_LIST_DIR}/packs/PresetPack.cpp)
