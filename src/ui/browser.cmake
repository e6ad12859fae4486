# The preset and pack browser: the browser overlay with its packs panel, content browser, preset
# list and tag cloud, the save-preset dialog and the top bar's preset button.
target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/browser/AudioPreviewComponent.cpp
    ${CMAKE_CURRENT_LIST_DIR}/browser/BrowserCommon.cpp
    ${CMAKE_CURRENT_LIST_DIR}/browser/PackContentBrowser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/browser/PackList.cpp
    ${CMAKE_CURRENT_LIST_DIR}/browser/PackListComponent.cpp
    ${CMAKE_CURRENT_LIST_DIR}/browser/PacksPanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/browser/PresetBrowserDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/browser/PresetButton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/browser/PresetListBox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/browser/PresetListBoxComponent.cpp
    ${CMAKE_CURRENT_LIST_DIR}/browser/PresetTagCloud.cpp
    ${CMAKE_CURRENT_LIST_DIR}/browser/SaveAsDialog.cpp)
