# Mod files: component INI files and their templates, mod manifests and
# identity hashes, the ".qvmod" packer, the legacy folder migration and
# component packs.
qv_library(qv_mods APP
  SOURCES
    port/src/mods/modfiles.cpp
    port/src/mods/modini.cpp
    port/src/mods/modini_templates.cpp
    port/src/mods/modmanifest.cpp
    port/src/mods/modpack_qvmod.cpp
    port/src/mods/modpack.cpp
    port/src/mods/modmigrate.cpp
    port/src/mods/modmgr.cpp
    port/src/mods/modmgr_install.cpp
    # STANDIN: weak forms of services the manager calls that are not built yet.
    port/rastrel/gui/qvgui_standins.cpp)

qv_test(qv_mods_test
  SOURCES
    tests/fixtures/zip_fixture.cpp
    tests/fixtures/typed_archive_fixture.cpp
    tests/port/src/mods/modini_test.cpp
    tests/port/src/mods/modmanifest_test.cpp
    tests/port/src/mods/modpack_qvmod_test.cpp
    tests/port/src/mods/modmigrate_test.cpp
    tests/port/src/mods/modpack_test.cpp
    tests/port/src/mods/modmgr_test.cpp
  DEPS qv_mods qv_assets qv_core LIBS ZLIB::ZLIB)
if(TARGET qv_mods_test)
  target_include_directories(qv_mods_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
  target_compile_definitions(qv_mods_test PRIVATE QV_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
  # The migration test runs the game program.
  add_dependencies(qv_mods_test QorvaneVell)
endif()

# The path layer reads the mod table from boot workers; ThreadSanitizer builds this test too (label tsan).
qv_test(qv_modmgr_thread_test SOURCES tests/port/src/mods/modmgr_thread_test.cpp DEPS qv_mods qv_assets qv_core
  LIBS ZLIB::ZLIB LABELS tsan)

qv_fuzz(qv_modmanifest_fuzz SOURCES tests/fuzz/modmanifest_fuzz.cpp DEPS qv_mods qv_assets qv_core)
qv_fuzz(qv_modpack_fuzz SOURCES tests/fuzz/modpack_fuzz.cpp DEPS qv_mods qv_assets qv_core)
qv_fuzz(qv_modmgr_fuzz SOURCES tests/fuzz/modmgr_fuzz.cpp tests/fixtures/zip_fixture.cpp DEPS qv_mods qv_assets qv_core)

qv_bench(qv_modmgr_bench SOURCES bench/modmgr_bench.cpp tests/fixtures/zip_fixture.cpp DEPS qv_mods qv_assets qv_core)
qv_bench(qv_modpack_qvmod_bench SOURCES bench/modpack_qvmod_bench.cpp tests/fixtures/zip_fixture.cpp DEPS qv_mods qv_assets qv_core)
