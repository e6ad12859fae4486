# The effects' animations in their slots: the animation base (level of the chain, the 50 Hz tick
# while shown) and the drawings.
target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/visual/DelayAnimation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/EffectIconAnimations.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/FXAnimation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/GrainsAnimation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/ParticleAnimations.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/ShapeAnimations.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/TapeAnimation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visual/WaveformAnimations.cpp)
