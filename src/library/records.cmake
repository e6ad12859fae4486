# The content records the samplers play: samples and instrument mappings.
target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Sample.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InstrumentMapping.cpp)
