# Asset catalog: typed asset archives (the container policy, the writer and
# the mod utility contract). The catalog, its loaders and the ROM exporters
# add their sources to qv_assets with target_sources() in their own
# assets_<topic>.cmake files.
qv_library(qv_assets APP
  SOURCES
    port/src/catalog/asset_archive_policy.cpp
    port/src/catalog/asset_archive_policy_refs.cpp
    port/src/catalog/asset_archive_writer.cpp
    port/src/catalog/asset_mod_utility_contract.cpp)

qv_test(qv_assetarchive_test
  SOURCES
    tests/fixtures/zip_fixture.cpp
    tests/fixtures/typed_archive_fixture.cpp
    tests/port/src/catalog/asset_archive_policy_test.cpp
    tests/port/src/catalog/asset_archive_writer_test.cpp
    tests/port/src/catalog/asset_mod_utility_contract_test.cpp
  DEPS qv_assets qv_core LIBS ZLIB::ZLIB)

# Archives and the VFS from several threads, as the boot workers use them;
# also built in the ThreadSanitizer run (label tsan).
qv_test(qv_archive_thread_test
  SOURCES
    tests/fixtures/zip_fixture.cpp
    tests/port/src/sys/modarchive_thread_test.cpp
  DEPS qv_assets qv_core LIBS ZLIB::ZLIB
  LABELS tsan)

qv_fuzz(qv_assetarchive_fuzz SOURCES tests/fuzz/assetarchive_fuzz.cpp tests/fixtures/zip_fixture.cpp DEPS qv_assets qv_core)


qv_bench(qv_assetarchive_bench SOURCES bench/asset_archive_bench.cpp tests/fixtures/zip_fixture.cpp DEPS qv_assets qv_core)
