# Runs the toolkit gallery into OUT and checks that every sheet was written at both zooms. The
# gallery itself fails when a tile draws next to nothing or its zoom-2 rendering is not its
# zoom-1 rendering at twice the size, naming the tile.
# cmake -DGALLERY=<program> -DOUT=<folder> -P CheckGallery.cmake
file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND "${GALLERY}" "${OUT}" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message("${output}${errors}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the gallery failed: ${result}")
endif()
file(GLOB zoom1 "${OUT}/*@1x.png")
file(GLOB zoom2 "${OUT}/*@2x.png")
list(LENGTH zoom1 n1)
list(LENGTH zoom2 n2)
if(n1 LESS 3 OR NOT n1 EQUAL n2)
    message(FATAL_ERROR "expected every sheet at zoom 1 and 2, found ${n1} and ${n2}")
endif()
foreach(png IN LISTS zoom1 zoom2)
    file(SIZE "${png}" size)
    if(size LESS 10000)
        message(FATAL_ERROR "${png} is suspiciously small (${size} bytes)")
    endif()
endforeach()
