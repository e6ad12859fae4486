# Sanitizer flags applied to every target, JUCE included, so that instrumented and
# uninstrumented code never mix.
if(ORVELLE_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(ORVELLE_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT ORVELLE_SANITIZE STREQUAL "")
    message(FATAL_ERROR "ORVELLE_SANITIZE must be empty, 'address' or 'thread'")
endif()
