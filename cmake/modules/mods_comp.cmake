# Mod components: component registration, the mods directory, external
# layout and mod archive scans, and bot variants.
target_sources(qv_mods PRIVATE
  port/src/mods/modcomp.cpp
  port/src/mods/modscan.cpp
  port/src/mods/modcomp_botvariant.cpp
  port/src/mods/modcomp_weak.cpp)

qv_test(qv_modcomp_test
  SOURCES
    tests/fixtures/zip_fixture.cpp
    tests/fixtures/typed_archive_fixture.cpp
    tests/port/src/mods/modcomp_test.cpp
    tests/port/src/mods/modscan_test.cpp
  DEPS qv_mods qv_assets qv_engine qv_core
  LIBS ZLIB::ZLIB)
if(TARGET qv_modcomp_test)
  target_include_directories(qv_modcomp_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
endif()

qv_fuzz(qv_modcomp_register_fuzz SOURCES tests/fuzz/modcomp_register_fuzz.cpp DEPS qv_mods qv_assets qv_engine qv_core)
qv_fuzz(qv_modscan_archive_fuzz SOURCES tests/fuzz/modscan_archive_fuzz.cpp tests/fixtures/zip_fixture.cpp DEPS qv_mods qv_assets qv_engine qv_core)
if(TARGET qv_modcomp_register_fuzz)
  target_include_directories(qv_modcomp_register_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
  target_include_directories(qv_modscan_archive_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
endif()

qv_bench(qv_modscan_bench SOURCES bench/modscan_bench.cpp tests/fixtures/zip_fixture.cpp
  DEPS qv_mods qv_assets qv_engine qv_core)
if(TARGET qv_modscan_bench)
  target_include_directories(qv_modscan_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()
# The program with a mods folder of components: their registration lines and the catalog counts.
qv_test(qv_modcomp_program_test
  SOURCES tests/port/src/mods/modcomp_program_test.cpp tests/fixtures/zip_fixture.cpp
  LIBS ZLIB::ZLIB
  TIMEOUT 600)
if(TARGET qv_modcomp_program_test)
  target_include_directories(qv_modcomp_program_test PRIVATE ${CMAKE_SOURCE_DIR}/port/include)
  add_dependencies(qv_modcomp_program_test QorvaneVell)
endif()

