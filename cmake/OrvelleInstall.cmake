# `cmake --install <build>` lays out the three deliverables where a Linux host and desktop find
# them:
#   <prefix>/bin/Orvelle                                the standalone application
#   <prefix>/share/applications/orvelle.desktop         its desktop entry
#   <prefix>/share/doc/orvelle/README.md                the guide the editor's help links open
#   ~/.vst3/Orvelle.vst3 or <prefix>/lib/vst3/...       the VST3 bundle
#   ~/.vst/libOrvelle.so or <prefix>/lib/vst/...        the VST2 library
#   <prefix>/share/orvelle/                             the factory instruments, samples and previews
# The prefix is ~/.local unless CMAKE_INSTALL_PREFIX (or `cmake --install --prefix`) says
# otherwise. With that default a user's hosts look in ~/.vst3 and ~/.vst, so the plug-ins go
# there; any other prefix (/usr, /usr/local, a packaging root) gets the system folders under it.
# ORVELLE_INSTALL_VST3_DIR and ORVELLE_INSTALL_VST2_DIR, when set, name the folders outright.
# The folders are chosen when the install runs, so --prefix and DESTDIR are honoured.

if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT AND DEFINED ENV{HOME} AND NOT "$ENV{HOME}" STREQUAL "")
    set(CMAKE_INSTALL_PREFIX "$ENV{HOME}/.local" CACHE PATH "Install prefix" FORCE)
endif()

set(ORVELLE_INSTALL_VST3_DIR "" CACHE PATH
    "Folder for the VST3 bundle (empty: ~/.vst3 for the ~/.local prefix, else <prefix>/lib/vst3)")
set(ORVELLE_INSTALL_VST2_DIR "" CACHE PATH
    "Folder for the VST2 library (empty: ~/.vst for the ~/.local prefix, else <prefix>/lib/vst)")

# The user whose ~/.local is the default prefix: the one who configured the tree.
set(ORVELLE_INSTALL_USER_HOME "$ENV{HOME}" CACHE INTERNAL "Home folder of the user the tree was configured for")

function(orvelle_install_deliverables plugin)
    set(user_home "${ORVELLE_INSTALL_USER_HOME}")

    install(CODE "
        set(ORVELLE_STANDALONE \"$<TARGET_FILE:${plugin}_Standalone>\")
        set(ORVELLE_VST3_BUNDLE \"$<GENEX_EVAL:$<TARGET_PROPERTY:${plugin}_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>\")
        set(ORVELLE_VST2_LIBRARY \"$<TARGET_FILE:${plugin}_VST>\")
        set(ORVELLE_USER_HOME \"${user_home}\")
        set(ORVELLE_VST3_DIR \"${ORVELLE_INSTALL_VST3_DIR}\")
        set(ORVELLE_VST2_DIR \"${ORVELLE_INSTALL_VST2_DIR}\")
        set(ORVELLE_PRODUCT_NAME \"${plugin}\")
        set(ORVELLE_DESKTOP_TEMPLATE \"${CMAKE_CURRENT_FUNCTION_LIST_DIR}/orvelle.desktop.in\")
        set(ORVELLE_GUIDE \"${PROJECT_SOURCE_DIR}/README.md\")
        set(ORVELLE_STRIP \"${CMAKE_STRIP}\")
        set(ORVELLE_STAGING_DIR \"${CMAKE_CURRENT_BINARY_DIR}/install-staging\")
        set(ORVELLE_CONTENT_DIR \"${ORVELLE_CONTENT_DIR}\")
        include(\"${CMAKE_CURRENT_FUNCTION_LIST_DIR}/OrvelleInstallDeliverables.cmake\")
        ")
endfunction()
