# The tube distortion effect and its circuit models: the tone stack, the four stages (Screamer,
# Fizz, Dirty Tube, Diode) on the project's wave-digital-filter kit, and the closed-form
# scattering matrices of the two op-amp junctions (the ten-port one generated ahead of time by
# tube/generate_opamp_matrix.py into tube/OpAmpScatteringMatrix.cpp).
target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/tube/OpAmpScatteringMatrix.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tube/ScreamerScatteringMatrix.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tube/FlapjackWDF.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tube/FizzStage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tube/TubeScreamerWDF.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tube/ScreamerStage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tube/DirtyTubeWDF.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tube/DiodeClipperWDF.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tube/ToneStack.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tube/TubeDistortion.cpp)
