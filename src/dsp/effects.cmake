# The effect chains and the effects' shared building blocks: the chain model (slots, chains and
# their manager), the state-variable, first-order and ring-delay blocks, the widener, and the
# project's own small DSP kit (Lagrange delay line, bucket-brigade stand-in, per-sample ramps,
# level detector and the wave-digital-filter elements; the kit is header-only).
target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/effects/FX.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/FXList.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/FXManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/StateVariableFilter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/FirstOrderFilter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/RingDelay.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/Widener.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/EffectModuleParts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/DecibelGains.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/CosineLanes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/LimiterProcessor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/Limiter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/BandCompressor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/Eq.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/OTTCompressor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/Crusher.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/BiquadShapeDesign.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/EllipticLowpass.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/Waveshaper.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/TapeHysteresis.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/TapeStages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/TapeToneStack.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/TapeDrive.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/EnvelopeGate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/Vintage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/EffectFactoryPresets.cpp)
target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/effects/Delay.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/Chorus.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/Lazer.cpp)
