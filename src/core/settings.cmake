target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ApplicationSettings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CheckedSave.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CheckedXml.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CrossProcessLock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileAccess.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GlobalLogger.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PropertyStorage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SettingsManager.cpp)
