# Folder trees, file copies and program starts of the platform layer.
target_sources(qv_core PRIVATE port/src/platform/tree_posix.cpp
  # The readable mappings the model data guard tests pointers against.
  port/src/platform/memmap_posix.cpp)
