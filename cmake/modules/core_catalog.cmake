# The asset catalog's registry, private slot ranges, dependencies and ROM
# hash cache, the file and ROM providers with the load front end, runtime
# bindings, and the source policy with fallback telemetry. They sit in the
# core library because the boot job, the path layer and the ROM import call
# them; the ROM file layer and the stage pool they call have weak null forms
# here for executables without qv_romimport or qv_engine.
target_sources(qv_core PRIVATE
  port/src/catalog/assetcatalog.cpp
  port/src/catalog/assetcatalog_slots.cpp
  port/src/catalog/assetcatalog_deps.cpp
  port/src/catalog/assetcatalog_cache.cpp
  port/src/catalog/assetprovider.cpp
  port/src/catalog/assetload.cpp
  port/src/catalog/asset_runtime.cpp
  port/src/catalog/asset_source_debug.cpp
  port/src/catalog/asset_fallback_telemetry.cpp
  port/src/catalog/assetcatalog_weak.cpp
  port/src/catalog/assetcatalog_api.cpp
  port/src/catalog/assetcatalog_caches.cpp
  port/src/catalog/assetcatalog_load.cpp
  port/src/catalog/assetcatalog_intercept.cpp
  port/src/catalog/assetcatalog_base.cpp
  port/src/catalog/assetcatalog_base_extended.cpp
  port/src/catalog/assetcatalog_base_tables.cpp
  port/src/catalog/catalog_readable_ids.cpp
  port/src/catalog/loader_enum_reverse.cpp
  port/src/catalog/loader_enum_tables.cpp
  port/src/catalog/jstream.cpp
  port/src/catalog/loaderpool.cpp
  port/src/catalog/loaderpool_weapon.cpp
  port/src/catalog/loaderwalker.cpp
  port/src/catalog/loaderwalker_kinds.cpp
  port/src/catalog/loaderwalker_meta.cpp
  # The scans' null forms for programs without qv_mods.
  port/src/catalog/assetcatalog_standins.cpp
  # STANDIN (weak): services of subsystems the queries and the lifecycle call.
  port/src/catalog/assetcatalog_svc_standins.cpp)

# Asset references in network messages go through the message buffer, so
# they sit in the network library (defined by a later module).
cmake_language(DEFER CALL target_sources qv_net PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/port/src/catalog/assetcatalog_netref.cpp)

qv_test(qv_catalog_test
  SOURCES
    tests/port/src/catalog/assetcatalog_test.cpp
    tests/port/src/catalog/assetcatalog_slots_test.cpp
    tests/port/src/catalog/assetcatalog_cache_test.cpp
    tests/port/src/catalog/assetprovider_test.cpp
    tests/port/src/catalog/asset_runtime_test.cpp
    tests/port/src/catalog/asset_source_debug_test.cpp
    tests/port/src/catalog/assetcatalog_api_test.cpp
    tests/port/src/catalog/assetcatalog_load_test.cpp
    tests/port/src/catalog/assetcatalog_resolve_test.cpp
    tests/port/src/catalog/assetcatalog_intercept_test.cpp
    tests/port/src/catalog/loader_enum_reverse_test.cpp
    tests/port/src/catalog/catalog_readable_ids_test.cpp
    tests/port/src/catalog/assetcatalog_base_test.cpp
    tests/port/src/catalog/jstream_test.cpp
    tests/port/src/catalog/loaderpool_test.cpp
    tests/port/src/catalog/loaderwalker_test.cpp
    tests/fixtures/typed_archive_fixture.cpp
    tests/fixtures/zip_fixture.cpp
    tests/port/src/catalog/catalog_svc_fake.cpp
    # Asset references and the message buffer alone, without the whole network library.
    port/src/catalog/assetcatalog_netref.cpp
    port/src/net/netbuf.cpp
  DEPS qv_romimport qv_core qv_engine
  LIBS qv_romfixture ZLIB::ZLIB)
if(TARGET qv_catalog_test)
  target_include_directories(qv_catalog_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/tests/port/src
    ${CMAKE_SOURCE_DIR}/tests/fixtures)
  target_compile_definitions(qv_catalog_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

# Weapon mods' custom slots and their templates' records: mods registered by
# the real scanner from archives laid out as the weapon save writes them, the
# weapon walk over a data folder, the sync at start-up and on every apply.
qv_test(qv_loaderpool_modweapon_test
  SOURCES tests/port/src/catalog/loaderpool_modweapon_test.cpp
  DEPS qv_mods qv_assets qv_core
  LIBS ZLIB::ZLIB)
if(TARGET qv_loaderpool_modweapon_test)
  target_include_directories(qv_loaderpool_modweapon_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src
    ${CMAKE_SOURCE_DIR}/tests/port/src ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()

# The program itself: the ROM hash cache on a fixture ROM.
qv_test(qv_catalog_program_test
  SOURCES tests/port/src/catalog/assetcatalog_program_test.cpp
  LIBS qv_romfixture
  TIMEOUT 600)
if(TARGET qv_catalog_program_test)
  target_include_directories(qv_catalog_program_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src
    ${CMAKE_SOURCE_DIR}/port/include ${CMAKE_SOURCE_DIR}/src/include)
  add_dependencies(qv_catalog_program_test QorvaneVell)
endif()

qv_fuzz(qv_catalog_registry_fuzz SOURCES tests/fuzz/catalog_registry_fuzz.cpp DEPS qv_core)
qv_fuzz(qv_catalog_cache_fuzz SOURCES tests/fuzz/catalog_cache_fuzz.cpp DEPS qv_core)
qv_fuzz(qv_catalog_names_fuzz SOURCES tests/fuzz/catalog_names_fuzz.cpp DEPS qv_core)
if(TARGET qv_catalog_names_fuzz)
  target_include_directories(qv_catalog_names_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()
qv_fuzz(qv_catalog_jstream_fuzz SOURCES tests/fuzz/jstream_fuzz.cpp DEPS qv_core)
if(TARGET qv_catalog_jstream_fuzz)
  target_include_directories(qv_catalog_jstream_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()
qv_fuzz(qv_catalog_session_fuzz
  SOURCES tests/fuzz/catalog_session_fuzz.cpp port/src/catalog/assetcatalog_netref.cpp port/src/net/netbuf.cpp
  DEPS qv_core)

qv_bench(qv_catalog_bench SOURCES bench/catalog_bench.cpp DEPS qv_core)
qv_bench(qv_catalog_intercept_bench SOURCES bench/catalog_intercept_bench.cpp DEPS qv_core)
qv_bench(qv_catalog_base_bench SOURCES bench/catalog_base_bench.cpp DEPS qv_core)
qv_bench(qv_catalog_walker_bench SOURCES bench/loaderwalker_bench.cpp DEPS qv_core)
if(TARGET qv_catalog_bench)
  target_include_directories(qv_catalog_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
  target_include_directories(qv_catalog_base_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
  target_include_directories(qv_catalog_walker_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
endif()

# Boot workers register, intern paths, draw slots and record fallbacks at
# once: a test program of its own, so a ThreadSanitizer build (label "tsan")
# needs only this target.
qv_test(qv_catalog_thread_test
  SOURCES tests/port/src/catalog/assetcatalog_thread_test.cpp
  DEPS qv_core
  LABELS tsan)
