# Folder trees, file copies and program starts of the platform layer.
target_sources(qv_core PRIVATE port/src/platform/tree_posix.cpp
  # The readable mappings the model data guard tests pointers against.
  port/src/platform/memmap_posix.cpp
  # Program starts with a whole argument vector.
  port/src/platform/process_posix.cpp)

# A started program gets its arguments and none of the starter's descriptors.
find_program(QV_PROCESS_PYTHON3 NAMES python3)
qv_test(qv_platform_process_test
  SOURCES tests/port/src/platform/process_posix_test.cpp
  DEPS qv_core)
if(TARGET qv_platform_process_test)
  target_compile_definitions(qv_platform_process_test PRIVATE QV_PYTHON3="${QV_PROCESS_PYTHON3}")
endif()
