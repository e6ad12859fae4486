# Run by `cmake --install` (see OrvelleInstall.cmake, which sets the ORVELLE_* variables). Here
# CMAKE_INSTALL_PREFIX is the prefix of this install run, --prefix included; file(INSTALL)
# puts DESTDIR in front of every destination and records each file in install_manifest.txt.

get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(user_prefix "")

if(NOT ORVELLE_USER_HOME STREQUAL "")
    get_filename_component(user_prefix "${ORVELLE_USER_HOME}/.local" ABSOLUTE)
endif()

if(ORVELLE_VST3_DIR STREQUAL "")
    if(prefix STREQUAL user_prefix)
        set(ORVELLE_VST3_DIR "${ORVELLE_USER_HOME}/.vst3")
    else()
        set(ORVELLE_VST3_DIR "${prefix}/lib/vst3")
    endif()
endif()

if(ORVELLE_VST2_DIR STREQUAL "")
    if(prefix STREQUAL user_prefix)
        set(ORVELLE_VST2_DIR "${ORVELLE_USER_HOME}/.vst")
    else()
        set(ORVELLE_VST2_DIR "${prefix}/lib/vst")
    endif()
endif()

foreach(artefact IN ITEMS "${ORVELLE_STANDALONE}" "${ORVELLE_VST3_BUNDLE}" "${ORVELLE_VST2_LIBRARY}")
    if(NOT EXISTS "${artefact}")
        message(FATAL_ERROR "${artefact} is not built: build the project before installing it")
    endif()
endforeach()

# A bundle left from an earlier install may hold files this one no longer has.
if(EXISTS "$ENV{DESTDIR}${ORVELLE_VST3_DIR}/${ORVELLE_PRODUCT_NAME}.vst3")
    file(REMOVE_RECURSE "$ENV{DESTDIR}${ORVELLE_VST3_DIR}/${ORVELLE_PRODUCT_NAME}.vst3")
endif()

file(INSTALL DESTINATION "${prefix}/bin" TYPE EXECUTABLE FILES "${ORVELLE_STANDALONE}")
file(INSTALL DESTINATION "${ORVELLE_VST3_DIR}" TYPE DIRECTORY FILES "${ORVELLE_VST3_BUNDLE}" USE_SOURCE_PERMISSIONS)
file(INSTALL DESTINATION "${ORVELLE_VST2_DIR}" TYPE SHARED_LIBRARY FILES "${ORVELLE_VST2_LIBRARY}")

# The desktop entry names the program by its installed path (without DESTDIR, which only
# stages the files).
get_filename_component(standalone_name "${ORVELLE_STANDALONE}" NAME)
set(ORVELLE_EXEC "${prefix}/bin/${standalone_name}")

# A path with spaces or other reserved characters is quoted and escaped as the desktop-entry
# format asks: first as one quoted argument, then as a string value; "%" is doubled.
if(ORVELLE_EXEC MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`%]")
    string(REPLACE "\\" "\\\\" ORVELLE_EXEC "${ORVELLE_EXEC}")
    string(REPLACE "\"" "\\\"" ORVELLE_EXEC "${ORVELLE_EXEC}")
    string(REPLACE "`" "\\`" ORVELLE_EXEC "${ORVELLE_EXEC}")
    string(REPLACE "$" "\\$" ORVELLE_EXEC "${ORVELLE_EXEC}")
    set(ORVELLE_EXEC "\"${ORVELLE_EXEC}\"")
    string(REPLACE "\\" "\\\\" ORVELLE_EXEC "${ORVELLE_EXEC}")
    string(REPLACE "%" "%%" ORVELLE_EXEC "${ORVELLE_EXEC}")
endif()

string(TOLOWER "${ORVELLE_PRODUCT_NAME}" desktop_name)
configure_file("${ORVELLE_DESKTOP_TEMPLATE}" "${ORVELLE_STAGING_DIR}/${desktop_name}.desktop" @ONLY)
file(INSTALL DESTINATION "${prefix}/share/applications" TYPE FILE FILES "${ORVELLE_STAGING_DIR}/${desktop_name}.desktop")

# The factory content the build's content step made: every deliverable finds it in
# <prefix>/share/orvelle (or through the XDG data folders when the plug-ins live elsewhere).
if(EXISTS "${ORVELLE_CONTENT_DIR}/content.xml")
    file(INSTALL DESTINATION "${prefix}/share" TYPE DIRECTORY FILES "${ORVELLE_CONTENT_DIR}"
         PATTERN ".*" EXCLUDE)
else()
    message(WARNING "No factory content in ${ORVELLE_CONTENT_DIR}: build the orvelle_content target first")
endif()

# The guide the editor's help links open (they look for share/doc/orvelle under the folders
# holding the program or plug-in, and in the desktop's data folders).
file(INSTALL DESTINATION "${prefix}/share/doc/orvelle" TYPE FILE FILES "${ORVELLE_GUIDE}")

# `cmake --install --strip` leaves the debug information in the build tree.
if(CMAKE_INSTALL_DO_STRIP AND ORVELLE_STRIP)
    file(GLOB_RECURSE vst3_binaries "$ENV{DESTDIR}${ORVELLE_VST3_DIR}/${ORVELLE_PRODUCT_NAME}.vst3/Contents/*.so")
    get_filename_component(vst2_name "${ORVELLE_VST2_LIBRARY}" NAME)

    foreach(binary IN ITEMS "$ENV{DESTDIR}${prefix}/bin/${standalone_name}" "$ENV{DESTDIR}${ORVELLE_VST2_DIR}/${vst2_name}" ${vst3_binaries})
        execute_process(COMMAND "${ORVELLE_STRIP}" --strip-unneeded "${binary}" RESULT_VARIABLE stripped)

        if(NOT stripped EQUAL 0)
            message(FATAL_ERROR "could not strip ${binary}")
        endif()
    endforeach()
endif()
