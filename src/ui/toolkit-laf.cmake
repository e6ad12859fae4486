# The UI toolkit: looks and text styles, icons, controls and containers, fades and deferred
# calls, menu items and dialogs. Every file here includes GUI headers; nothing below src/ui does.
target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/toolkit/AudioMidiSettingsLAF.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolkit/looks/BRCPopupLNF.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolkit/looks/ComboBoxLooks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolkit/looks/Drawable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolkit/looks/Icons.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolkit/looks/LookAndFeel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolkit/looks/MenuStyles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolkit/looks/SharedDefaultLook.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolkit/looks/SimpleToggleLNF.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolkit/looks/SliderLooks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolkit/looks/TextStyles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolkit/controls/ADSRParamControl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolkit/controls/FadingComp.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolkit/controls/GridBox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolkit/controls/ParamButtons.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolkit/controls/ParamControl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolkit/controls/ParamSliders.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolkit/controls/ParamUiBridge.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolkit/controls/MoreButtons.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolkit/controls/PanelSwitcher.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolkit/controls/PlainSliders.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolkit/controls/RoundedButton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolkit/controls/SafeAsyncCall.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolkit/controls/TimerWhileShowing.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolkit/controls/ValueLabels.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolkit/controls/Viewports.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolkit/popups/MacroDot.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolkit/popups/ParamPopMenu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolkit/popups/PopupComponent.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolkit/popups/PopupComponentBetter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolkit/popups/MenuItems.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolkit/dialogs/DialogBase.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolkit/dialogs/MessageDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolkit/dialogs/NameValidation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolkit/dialogs/SimpleTextInputDialog.cpp)
