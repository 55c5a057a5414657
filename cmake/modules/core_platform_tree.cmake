# Folder trees, file copies and program starts of the platform layer.
target_sources(qv_core PRIVATE port/src/platform/tree_posix.cpp)
