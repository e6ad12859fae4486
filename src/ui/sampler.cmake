# The sampler and instrument editor's panels: the instrument editor, its dialogs and drop import,
# the instrument browser with its tables and import actions, and the small pieces they share.
target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/sampler/DialogHelpers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sampler/DraggableWaveFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sampler/EditInstrumentDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sampler/GroupsPanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sampler/ImportInstrumentDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sampler/InstrumentBrowserPopup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sampler/InstrumentDropImport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sampler/InstrumentEditor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sampler/InstrumentImportActions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sampler/InstrumentNames.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sampler/InstrumentTables.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sampler/ItemsBrowserButton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sampler/MappingGrid.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sampler/MappingTable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sampler/MappingValues.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sampler/SampleBox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sampler/SampleFileMoves.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sampler/SampleMappingDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sampler/PlayPositionOverlay.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sampler/RootNotePicker.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sampler/SampleEditor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sampler/SampleEmptyState.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sampler/SampleFormats.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sampler/SampleMissingState.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sampler/SampleEditorOverlay.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sampler/SampleEditPopMenu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sampler/SamplePaths.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sampler/SamplerTimeHandle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sampler/SimplerSamplerPanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sampler/SamplerIcons.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sampler/SaveInstrumentDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sampler/TextWithLinkPopItem.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sampler/WarpComboBox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sampler/WaveSelectorButtons.cpp)
