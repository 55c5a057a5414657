# The AI list byte-code: command lengths, the label search, the list length
# and the bounded walk that checks lists from outside sources; the register of
# checked lists with the built-in global lists.
target_sources(qv_engine PRIVATE ${CMAKE_SOURCE_DIR}/src/game/chr/ailist_bytecode.cpp
  ${CMAKE_SOURCE_DIR}/src/game/chr/chrai_lists.cpp)
