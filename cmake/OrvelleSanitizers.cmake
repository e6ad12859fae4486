# Sanitizer flags applied to every target, JUCE included, so that instrumented and
# uninstrumented code never mix.
# Undefined behaviour stays recoverable in the build: the test command halts on the first report
# through UBSAN_OPTIONS=halt_on_error=1, and a recoverable check can be named in
# tests/ubsan-suppressions.txt when the finding is inside JUCE itself.
if(ORVELLE_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
elseif(ORVELLE_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT ORVELLE_SANITIZE STREQUAL "")
    message(FATAL_ERROR "ORVELLE_SANITIZE must be empty, 'address' or 'thread'")
endif()
