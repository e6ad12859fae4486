# orvelle_add_checkout_paths(<target> <sources...>)
# Defines ORVELLE_SOURCE_DIR (the checkout) and ORVELLE_BINARY_DIR (the build tree) for a test or
# benchmark executable, as string literals of absolute paths.
#
# The compiler cache treats paths in a compile command as relative to its base folder, but not
# the values of definitions: an absolute path there makes an object differ between two clones in
# different folders. So the two go only into the sources that name them, and every other object
# of the executable is the same for each clone. Where a header under tests/ names them, they go
# to the whole executable, as the header may reach any of its sources.
if(NOT DEFINED ORVELLE_CHECKOUT_PATHS_IN_HEADERS)
    file(GLOB_RECURSE _orvelle_test_headers "${CMAKE_SOURCE_DIR}/tests/*.h" "${CMAKE_SOURCE_DIR}/bench/*.h")
    set(ORVELLE_CHECKOUT_PATHS_IN_HEADERS OFF)
    foreach(_orvelle_header IN LISTS _orvelle_test_headers)
        file(STRINGS "${_orvelle_header}" _orvelle_uses REGEX "ORVELLE_(SOURCE|BINARY)_DIR" LIMIT_COUNT 1)
        if(_orvelle_uses)
            set(ORVELLE_CHECKOUT_PATHS_IN_HEADERS ON)
        endif()
    endforeach()
endif()

function(orvelle_add_checkout_paths target)
    set(definitions ORVELLE_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ORVELLE_BINARY_DIR="${CMAKE_BINARY_DIR}")

    if(ORVELLE_CHECKOUT_PATHS_IN_HEADERS)
        target_compile_definitions(${target} PRIVATE ${definitions})
        return()
    endif()

    foreach(source IN LISTS ARGN)
        get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        set(uses "")
        if(EXISTS "${path}")
            file(STRINGS "${path}" uses REGEX "ORVELLE_(SOURCE|BINARY)_DIR" LIMIT_COUNT 1)
        endif()
        if(uses)
            set_property(SOURCE "${path}" APPEND PROPERTY COMPILE_DEFINITIONS ${definitions})
        endif()
    endforeach()
endfunction()
