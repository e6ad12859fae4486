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

# The content step: the rendered instruments and samples and the previews of the factory presets,
# made into <build>/share/orvelle (where the program finds them beside itself) and installed to
# <prefix>/share/orvelle. Stamps inside the folder keep repeated builds from rendering again.
set(ORVELLE_CONTENT_DIR "${CMAKE_BINARY_DIR}/share/orvelle" CACHE INTERNAL "The factory content folder of the build tree")
add_custom_target(orvelle_content ALL
    COMMAND "${CMAKE_SOURCE_DIR}/scripts/make-content.sh" "${ORVELLE_CONTENT_DIR}" "$<TARGET_FILE:orvelle_factory_content>"
    DEPENDS orvelle_factory_content
    USES_TERMINAL
    COMMENT "Factory content: instruments, samples and preset previews")
