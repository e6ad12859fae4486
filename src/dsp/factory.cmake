target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ModuleFactory.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sources/ModulatorFactory.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sources/OscillatorFactory.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sources/SamplerFactory.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/EffectFactory.cpp)
