# The inference runtime of chord detection: scripts/fetch-onnxruntime.sh puts the runtime and its
# C API headers into a cache folder outside the checkout. Without them the program still builds,
# and the runtime layer reports that it is missing.
set(ORVELLE_ONNXRUNTIME_DIR "$ENV{ORVELLE_ONNXRUNTIME_DIR}" CACHE PATH "Folder with include/onnxruntime_c_api.h and lib/libonnxruntime.so.1")
if(NOT ORVELLE_ONNXRUNTIME_DIR)
    set(ORVELLE_ONNXRUNTIME_DIR "$ENV{HOME}/.cache/orvelle/onnxruntime-1.30.0" CACHE PATH "" FORCE)
endif()

set(_orvelle_onnx_source ${CMAKE_CURRENT_LIST_DIR}/onnx/OnnxRuntime.cpp)
target_sources(orvelle_system PRIVATE ${_orvelle_onnx_source})

if(EXISTS "${ORVELLE_ONNXRUNTIME_DIR}/include/onnxruntime_c_api.h")
    message(STATUS "onnxruntime: ${ORVELLE_ONNXRUNTIME_DIR}")
    set(ORVELLE_HAVE_ONNXRUNTIME ON)
    # The path is a definition of this one source only, so other objects stay the same between
    # checkouts for the compiler cache.
    set_property(SOURCE ${_orvelle_onnx_source} APPEND PROPERTY COMPILE_DEFINITIONS
        ORVELLE_HAVE_ONNXRUNTIME=1
        ORVELLE_ONNXRUNTIME_LIBRARY_PATH="${ORVELLE_ONNXRUNTIME_DIR}/lib/libonnxruntime.so.1")
    set_property(SOURCE ${_orvelle_onnx_source} APPEND PROPERTY COMPILE_OPTIONS "-isystem" "${ORVELLE_ONNXRUNTIME_DIR}/include")
else()
    message(STATUS "onnxruntime: not found in ${ORVELLE_ONNXRUNTIME_DIR}; audio chord detection reports it missing")
    set(ORVELLE_HAVE_ONNXRUNTIME OFF)
    set_property(SOURCE ${_orvelle_onnx_source} APPEND PROPERTY COMPILE_DEFINITIONS ORVELLE_HAVE_ONNXRUNTIME=0)
endif()
target_link_libraries(orvelle_system PRIVATE ${CMAKE_DL_LIBS})
