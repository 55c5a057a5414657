# Weak null forms of the stage lifecycle for executables without the engine library.
target_sources(qv_core PRIVATE port/src/boot/stage_weak.cpp)
