# The sample player, the multi-sampler, the sampler and its time stretcher.
target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/sources/SamplerAudioLog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sources/SamplePlayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sources/MultiSampler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sources/ShiftedRealFft.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sources/StretchStft.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sources/TimeStretcher.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sources/Sampler.cpp)
