# The tube distortion: the closed-form junction matrices against exact values and a nodal solver,
# the four circuit stages against closed forms, the module through the effect harness, and a
# check that the committed generated matrix is what its generator writes (Debian's python3-sympy).
orvelle_add_test(dsp_tube ALLOCATION_COUNTING SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/effects/EffectHarness.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tube/ScatteringMatrixTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tube/CircuitsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tube/TubeDistortionTest.cpp)

add_test(NAME dsp_tube.Generator.RegeneratingGivesTheCommittedMatrix
    COMMAND /usr/bin/python3 "${CMAKE_SOURCE_DIR}/src/dsp/tube/generate_opamp_matrix.py"
            --check "${CMAKE_SOURCE_DIR}/src/dsp/tube/OpAmpScatteringMatrix.cpp")
set_tests_properties(dsp_tube.Generator.RegeneratingGivesTheCommittedMatrix PROPERTIES TIMEOUT 600)
