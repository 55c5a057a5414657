# Files and archives: the path layer (port/src/sys/fs.cpp, listed with the core
# sources), the ZIP reader and writer, the archive VFS, and the archive
# benchmark and migration modes.
target_sources(qv_core PRIVATE
  port/src/sys/modarchive.cpp
  port/src/sys/modarchive_writer.cpp
  port/src/sys/modvfs.cpp
  port/src/sys/modarchive_bench.cpp
  # STANDIN: until the asset catalog exists; its library takes this file
  # over and drops it from this list.
  port/src/catalog/assetcatalog_resolve.cpp
  # Weak null forms; the mods library (mods.cmake) carries the migration
  # and the mod manager.
  port/src/mods/modmigrate_weak.cpp
  port/src/mods/modmgr_weak.cpp)
# SHA-256 (port/src/sys/sha256.cpp) is computed by OpenSSL.
target_link_libraries(qv_core PUBLIC ZLIB::ZLIB OpenSSL::Crypto)

if(QV_TESTS)
  # Starts like the game up to the archive modes, so the modes can be run
  # as processes before the entry function calls them.
  qv_program(qv_files_driver SOURCES tests/port/src/sys/files_driver.cpp DEPS qv_core)
endif()

qv_test(qv_files_test
  SOURCES
    tests/fixtures/zip_fixture.cpp
    tests/port/src/sys/fs_test.cpp
    tests/port/src/sys/modarchive_test.cpp
    tests/port/src/sys/modarchive_writer_test.cpp
    tests/port/src/platform/atomic_write_posix_test.cpp
    tests/port/src/sys/modvfs_test.cpp
    tests/port/src/sys/modarchive_bench_test.cpp
  DEPS qv_core LIBS ZLIB::ZLIB)
if(TARGET qv_files_test)
  add_dependencies(qv_files_test qv_files_driver)
endif()

qv_fuzz(qv_modarchive_fuzz SOURCES tests/fuzz/modarchive_fuzz.cpp tests/fixtures/zip_fixture.cpp DEPS qv_core)

qv_bench(qv_modarchive_bench SOURCES bench/modarchive_bench.cpp tests/fixtures/zip_fixture.cpp DEPS qv_core)
qv_bench(qv_sha256_bench SOURCES bench/sha256_bench.cpp DEPS qv_core)

# The fuzzers steer by coverage: the library code they reach must carry the
# coverage instrumentation too, not only the fuzz target's own file.
if(QV_FUZZ)
  target_compile_options(qv_core PRIVATE -fsanitize=fuzzer-no-link)
endif()
