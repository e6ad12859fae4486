# The grains effect: its real FFT, the engine (histories, grain cloud, stretch and loop players,
# spectral engine, post stages) and the module.
target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/grains/RealFft.cpp)
target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/grains/GrainShared.cpp
    ${CMAKE_CURRENT_LIST_DIR}/grains/GrainPostStages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/grains/GrainPlayers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/grains/GrainCloud.cpp
    ${CMAKE_CURRENT_LIST_DIR}/grains/SpectralEngine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/grains/GrainEngine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/grains/Grains.cpp)
