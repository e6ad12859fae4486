# Our VST2 and Debian's amsynth (the reference load, installed by scripts/setup.sh) driven side by
# side through a raw host loop of our own (RawVst2Host.h): real-time factors and their ratios
# (bench_hosted_load) and resident memory of 1 and 8 instances (bench_hosted_memory). Plain
# programs rather than Google Benchmark ones: they print the figures the goals are stated in, and
# they load the built plug-in rather than link the system library.
function(orvelle_add_hosted_bench name source)
    add_executable(bench_${name} ${source})
    target_link_libraries(bench_${name} PRIVATE orvelle_warnings ${CMAKE_DL_LIBS})
    target_compile_definitions(bench_${name} PRIVATE ORVELLE_VST2_PATH="$<TARGET_FILE:Orvelle_VST>")
    orvelle_add_checkout_paths(bench_${name} ${source})
    add_dependencies(bench_${name} Orvelle_VST)
endfunction()

orvelle_add_hosted_bench(hosted_load ${CMAKE_CURRENT_LIST_DIR}/HostedLoadBench.cpp)
orvelle_add_hosted_bench(hosted_memory ${CMAKE_CURRENT_LIST_DIR}/HostedMemoryBench.cpp)
