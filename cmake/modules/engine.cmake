# Engine library: the console game's support library as the port keeps it
# (memory pools, game state, maths, random numbers, decompression, models,
# animation, collision). Sources are added by the engine_*.cmake files with
# target_sources; the generated anchor only lets the target exist before any.
file(WRITE ${CMAKE_BINARY_DIR}/generated/qv_engine_anchor.cpp "// intentionally empty\n")
qv_library(qv_engine APP SOURCES ${CMAKE_BINARY_DIR}/generated/qv_engine_anchor.cpp DEPS qv_core)
