# Oscillators, noise, the ladder filter, the FFT engines and the Butterworth filter.
target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/effects/ButterworthFilter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sources/PowerOfTwoFft.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sources/MixedRadixFft.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sources/RampedValue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sources/MultiOscil.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sources/SineKernel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sources/SuperOscillator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sources/AnalogOscillator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sources/LadderFilterProcessor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sources/AnalogFilter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sources/NoiseRecordings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sources/NoiseRecordingPlayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sources/Noise.cpp)

# The sine kernel's roads must round each multiplication and addition on its own unless they say
# otherwise (their floats are compared to the bit): no contraction into fused multiply-adds.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/sources/SineKernel.cpp APPEND PROPERTY COMPILE_OPTIONS -ffp-contract=off)
endif()

# The oscillator core's step and ramp tables are computed at build time by a small host tool
# (generator/BlepTableGenerator.cpp), so the tables and their design live in one place.
add_executable(orvelle_blep_table_generator ${CMAKE_CURRENT_LIST_DIR}/generator/BlepTableGenerator.cpp)
target_link_libraries(orvelle_blep_table_generator PRIVATE orvelle_warnings)

set(ORVELLE_BLEP_TABLE_SOURCE "${CMAKE_CURRENT_BINARY_DIR}/generated/dsp/BlepTableData.cpp")
add_custom_command(
    OUTPUT "${ORVELLE_BLEP_TABLE_SOURCE}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/generated/dsp"
    COMMAND orvelle_blep_table_generator "${ORVELLE_BLEP_TABLE_SOURCE}"
    DEPENDS orvelle_blep_table_generator
    COMMENT "Generating the oscillator correction tables"
    VERBATIM)
target_sources(orvelle_system PRIVATE "${ORVELLE_BLEP_TABLE_SOURCE}")
