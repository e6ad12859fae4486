# The toolkit gallery: a small program (not part of the product) that renders every look,
# control and dialog of the toolkit into PNG sheets at zoom 1 and 2, written to
# <build>/gallery. One test runs it (ui_toolkit.Gallery), and the toolkit's test executable
# depends on it so that building that executable alone leaves the test something to run.
add_executable(orvelle_toolkit_gallery
    ${CMAKE_CURRENT_LIST_DIR}/gallery/ToolkitGallery.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gallery/GallerySheet.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gallery/GallerySheets.cpp)
find_package(X11 REQUIRED)
target_link_libraries(orvelle_toolkit_gallery PRIVATE orvelle_system orvelle_warnings X11::X11)

add_test(NAME ui_toolkit.Gallery.WritesEverySheetAtBothZooms
    COMMAND ${CMAKE_COMMAND} -DGALLERY=$<TARGET_FILE:orvelle_toolkit_gallery> -DOUT=${CMAKE_BINARY_DIR}/gallery
            -P ${CMAKE_CURRENT_LIST_DIR}/gallery/CheckGallery.cmake)
set_tests_properties(ui_toolkit.Gallery.WritesEverySheetAtBothZooms PROPERTIES TIMEOUT 300)
