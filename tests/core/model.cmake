orvelle_add_test(core_model
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/CachedValuesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ColoursTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/EventBufferTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/MessageBusTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ObjectListTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/VocabularyTest.cpp)
