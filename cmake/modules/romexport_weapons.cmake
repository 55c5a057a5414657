# Weapon, metadata and mission archives: every weapon slot of the authored
# weapon table as a weapon archive with its mode graphs, nested projectile
# and entity archives and embedded dependencies; the catalog's table-backed
# kinds (game modes, simulant profiles, HUD elements, materials, skins,
# effects, props, vehicles) and the solo missions as metadata archives.
# Replaces the two exporter stand-ins.
qv_library(qv_weaponexport APP
  SOURCES
    port/src/romimport/romextract_qvweapon.cpp
    port/src/romimport/romextract_qvweapon_json.cpp
    port/src/romimport/romextract_qvweapon_deps.cpp
    port/src/romimport/romextract_qvweapon_graph.cpp
    port/src/romimport/romextract_qvweapon_nested.cpp
    port/src/romimport/romextract_qvweapon_data.cpp
    port/src/romimport/romextract_qvmeta.cpp
    port/src/romimport/romextract_qvmission.cpp
  DEPS OpenSSL::Crypto)

if(NOT QV_PYTHON3)
  find_program(QV_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
endif()

set(_qv_weaponexport_deps qv_weaponexport qv_stagearchive qv_stagescene qv_stagepkg qv_weapongraph qv_romexport
  qv_romimport qv_stagedata qv_scenario_setup qv_scenario qv_assets qv_audio qv_core qv_engine)

# A weapon table of the test's own over a data folder of dependency
# archives: independent checks by python (typed archive checker, the
# dependency walk, canonical digests), the graphs, plans and run behaviour.
qv_test(qv_romextract_weapon_test
  SOURCES tests/port/src/romimport/romextract_qvweapon_test.cpp
  DEPS ${_qv_weaponexport_deps}
  LIBS qv_romfixture ZLIB::ZLIB nlohmann_json::nlohmann_json)
if(TARGET qv_romextract_weapon_test)
  target_include_directories(qv_romextract_weapon_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src ${CMAKE_SOURCE_DIR}/port/src)
  target_compile_definitions(qv_romextract_weapon_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

# Metadata kinds from catalog entries of the test's own and missions over
# scenario archives python wrote; read back by python and the checkers.
qv_test(qv_romextract_meta_test
  SOURCES tests/port/src/romimport/romextract_qvmeta_test.cpp
  DEPS ${_qv_weaponexport_deps}
  LIBS qv_romfixture ZLIB::ZLIB nlohmann_json::nlohmann_json)
if(TARGET qv_romextract_meta_test)
  target_include_directories(qv_romextract_meta_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src ${CMAKE_SOURCE_DIR}/port/src)
  target_compile_definitions(qv_romextract_meta_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

# The program itself on the fixture image with every solo mission's stage:
# every metadata, mission and weapon archive it writes, a later start, a failure.
qv_test(qv_romextract_weaponmeta_program_test
  SOURCES tests/port/src/romimport/romextract_qvweapon_program_test.cpp
  DEPS ${_qv_weaponexport_deps}
  LIBS qv_romfixture ZLIB::ZLIB
  TIMEOUT 900)
if(TARGET qv_romextract_weaponmeta_program_test)
  target_include_directories(qv_romextract_weaponmeta_program_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src)
  target_compile_definitions(qv_romextract_weaponmeta_program_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
  add_dependencies(qv_romextract_weaponmeta_program_test QorvaneVell)
endif()

# The metadata rows' archives on 16 boot workers; also in the ThreadSanitizer build (label tsan).
qv_test(qv_romextract_meta_thread_test
  SOURCES tests/port/src/romimport/romextract_qvmeta_thread_test.cpp
  DEPS ${_qv_weaponexport_deps}
  LIBS qv_romfixture ZLIB::ZLIB
  LABELS tsan)

# The weapon run on 16 boot workers; also in the ThreadSanitizer build (label tsan).
qv_test(qv_romextract_weapon_thread_test
  SOURCES tests/port/src/romimport/romextract_qvweapon_thread_test.cpp
  DEPS ${_qv_weaponexport_deps}
  LIBS qv_romfixture ZLIB::ZLIB
  LABELS tsan)
if(TARGET qv_romextract_weapon_thread_test)
  target_include_directories(qv_romextract_weapon_thread_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src ${CMAKE_SOURCE_DIR}/port/src)
endif()

# The objective-row reader on arbitrary texts; the dependency walk on arbitrary command graphs.
foreach(kind qvmission_objectives qvweapon_deps)
  qv_fuzz(qv_${kind}_fuzz SOURCES tests/fuzz/${kind}_fuzz.cpp DEPS ${_qv_weaponexport_deps})
  if(TARGET qv_${kind}_fuzz)
    target_include_directories(qv_${kind}_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
  endif()
endforeach()

# First start of the built-in weapon table on 16 workers against the
# single-pass limit of the same archives; a later start's completeness tests
# against opening each archive once and reading what they read.
qv_bench(qv_weaponexport_bench SOURCES bench/weaponexport_bench.cpp DEPS ${_qv_weaponexport_deps})
if(TARGET qv_weaponexport_bench)
  target_link_libraries(qv_weaponexport_bench PRIVATE qv_romfixture ZLIB::ZLIB OpenSSL::Crypto)
endif()
