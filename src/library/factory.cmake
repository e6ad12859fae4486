# The factory content: presets, palettes and packs generated from recipes by the instrument
# itself, their first-start installation, and the offline rendering of preset previews. The tool
# writes or installs the content and renders the previews for the content step.
target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/factory/FactoryArt.cpp
    ${CMAKE_CURRENT_LIST_DIR}/factory/FactoryContent.cpp
    ${CMAKE_CURRENT_LIST_DIR}/factory/FactoryInstaller.cpp
    ${CMAKE_CURRENT_LIST_DIR}/factory/FactoryPalettes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/factory/FactoryPresets.cpp
    ${CMAKE_CURRENT_LIST_DIR}/factory/FactoryRendering.cpp)

add_executable(orvelle_factory_content ${CMAKE_CURRENT_LIST_DIR}/factory/FactoryContentTool.cpp)
target_link_libraries(orvelle_factory_content PRIVATE orvelle_system orvelle_warnings)
