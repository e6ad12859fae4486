orvelle_add_bench(detect SOURCES ${CMAKE_CURRENT_LIST_DIR}/DetectBench.cpp)

# The training kit's measure (tools/training/measure.py) runs both detection runs on many files
# through this program; it is built by hand (target detect_files), never by ctest.
add_executable(detect_files EXCLUDE_FROM_ALL "${CMAKE_SOURCE_DIR}/tools/training/detect_files.cpp")
target_link_libraries(detect_files PRIVATE orvelle_system orvelle_warnings)
