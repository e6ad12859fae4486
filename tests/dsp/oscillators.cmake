orvelle_add_test(dsp_oscillators ALLOCATION_COUNTING SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FftEnginesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ButterworthFilterTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BlepTablesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MultiOscilTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SineKernelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RampedValueTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AnalogOscillatorTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LadderFilterTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NoiseTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OscillatorRealtimeTest.cpp)
