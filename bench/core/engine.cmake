# The engine's benchmarks and the offline renderer. The renderer's library form
# (OfflineRenderer.cpp) is compiled into the tool, the benchmark and the engine tests.
orvelle_add_bench(core_engine
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/EngineBench.cpp
        ${CMAKE_CURRENT_LIST_DIR}/OfflineRenderer.cpp)

add_executable(orvelle_render
    ${CMAKE_CURRENT_LIST_DIR}/OfflineRender.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OfflineRenderer.cpp)
target_link_libraries(orvelle_render PRIVATE orvelle_system orvelle_warnings)

# The cost of a voice and of an idle or released instance (see VoiceBench.cpp).
orvelle_add_bench(core_voices
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/VoiceBench.cpp)
target_include_directories(bench_core_voices PRIVATE ${CMAKE_SOURCE_DIR}/tests/core)
