# The editor shell: the plug-in editor, the main window with its pages, bars and dialog stack,
# the settings pages, the macro controls, and the empty places later editor code fills in.
target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/editor/About.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor/EditorIcons.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor/EmptyPlaces.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor/GraphicsSub.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor/HelpComponent.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor/IntroSlideshow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor/KeyboardPanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor/MainWindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor/macros/DraggableMacroHandle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor/macros/MacroConfigPopup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor/macros/MacroDropTarget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor/macros/MacroDropTargetSlider.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor/macros/MacroParamKnob.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor/macros/MacroPanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor/macros/MacroSlider.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor/macros/ParamRow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor/NotesSub.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor/PanelManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor/PluginEditor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor/SettingsControls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor/SettingsPanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor/SideNavBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor/TopBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor/VoiceSub.cpp)
