# The factory content (default preset and starter pack), generated from parameter values by the
# instrument itself; the tool writes it into a data folder for the install script.
target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/factory/FactoryContent.cpp)

add_executable(orvelle_factory_content ${CMAKE_CURRENT_LIST_DIR}/factory/FactoryContentTool.cpp)
target_link_libraries(orvelle_factory_content PRIVATE orvelle_system orvelle_warnings)
