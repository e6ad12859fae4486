# Instruments: groups, the instrument record and mapping.xml, the mapping loader, the instrument
# manager, and the simple samplers' manager.
target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/instruments/Groups.cpp
    ${CMAKE_CURRENT_LIST_DIR}/instruments/Instrument.cpp
    ${CMAKE_CURRENT_LIST_DIR}/instruments/MappingLoader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/instruments/InstrumentManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/instruments/InstrumentImport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/instruments/SfzImport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/instruments/InstrumentAuthoring.cpp
    ${CMAKE_CURRENT_LIST_DIR}/instruments/DecentSamplerImport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SimplerManager.cpp)
