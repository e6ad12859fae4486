target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ComputerKeyboard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StandaloneDeviceManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StandaloneEngineAccess.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StandaloneFilterApp.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StandaloneFilterWindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StandalonePluginHolder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StandaloneTestHooks.cpp)
