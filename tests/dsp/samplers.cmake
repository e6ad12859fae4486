orvelle_add_test(dsp_samplers ALLOCATION_COUNTING SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SampleRecordsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SamplePlayerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MultiSamplerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SamplerModuleTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StretchStftTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TimeStretcherTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AtmosphereTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SamplerRealtimeTest.cpp)
