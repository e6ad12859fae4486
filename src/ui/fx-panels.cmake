# The effect panels: chain panels, the add-effect cell, slot frames and headers, the insert and
# master slots and the mix tab.
target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/fx/FXComboBox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fx/FXControls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fx/FXIcons.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fx/FXMenu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fx/FXModuleBase.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fx/FXOnReplaceComponent.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fx/FXPresetBox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fx/InsertControls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fx/InsertFX.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fx/MasterControls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fx/MasterFX.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fx/MasterFXsTab.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fx/ModuleLabelButton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fx/OTTCompCtrls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fx/SoundPanelCallbacks.cpp)
