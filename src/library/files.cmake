target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ContentFolder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InstallFolder.cpp)
