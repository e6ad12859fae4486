target_sources(orvelle_system PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/TheoryChordDetection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TheoryChordSymbol.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TheoryChordTypes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TheoryInterval.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TheoryNote.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TheoryPitchClassSet.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TheoryScaleTypes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TheoryTables.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TheoryText.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TheoryVoicings.cpp)
