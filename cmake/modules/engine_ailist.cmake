# The AI list byte-code: command lengths, the label search, the list length
# and the bounded walk that checks lists from outside sources.
target_sources(qv_engine PRIVATE ${CMAKE_SOURCE_DIR}/src/game/ailist_bytecode.cpp)
