# The reverb engine (an eight-channel feedback delay network with grain pitch shifters) and the
# two master effects built on it, the reverb and the shimmer.
target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/effects/ReverbEngine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/Reverb.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects/Shimmer.cpp)
