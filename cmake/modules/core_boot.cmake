# Start-up: the boot worker pool and boot progress.
target_sources(qv_core PRIVATE
  port/src/bootpool.cpp
  port/src/bootprogress.cpp)

# The threaded parts (pool and progress) have their own test program, so a
# ThreadSanitizer build (label "tsan") needs only this target.
qv_test(qv_boot_pool_test
  SOURCES
    tests/port/src/bootpool_test.cpp
    tests/port/src/bootprogress_test.cpp
  DEPS qv_core
  LABELS tsan)
if(TARGET qv_boot_pool_test)
  target_include_directories(qv_boot_pool_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
endif()

qv_bench(qv_boot_pool_bench SOURCES bench/bootpool_bench.cpp DEPS qv_core)
if(TARGET qv_boot_pool_bench)
  target_include_directories(qv_boot_pool_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
endif()
