# orvelle_include_lists(<folder>): includes every *.cmake file directly inside <folder>, in name
# order. A subsystem folder keeps one such list per area (for example core/model.cmake and
# core/settings.cmake), each naming its files explicitly relative to CMAKE_CURRENT_LIST_DIR.
macro(orvelle_include_lists folder)
    file(GLOB _orvelle_lists CONFIGURE_DEPENDS "${folder}/*.cmake")
    list(SORT _orvelle_lists)
    foreach(_orvelle_list IN LISTS _orvelle_lists)
        include("${_orvelle_list}")
    endforeach()
endmacro()

# orvelle_include_subsystems(<root>): the lists of every subsystem folder under <root>.
macro(orvelle_include_subsystems root)
    foreach(_orvelle_sub IN ITEMS core params graph dsp theory chords library detect ui standalone plugin)
        if(IS_DIRECTORY "${root}/${_orvelle_sub}")
            orvelle_include_lists("${root}/${_orvelle_sub}")
        endif()
    endforeach()
endmacro()
