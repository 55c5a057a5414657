# Arena and scenario archives: the scenario archive of one stage from its
# four files and the package builders, the arena archives with their
# scenario copy, the checks of archives already on disk, and the run over
# every arena and base stage (replaces the exporter stand-in). The stage
# scene comes from the background exporter (qv_stagescene).
qv_library(qv_stagearchive APP
  SOURCES
    port/src/romimport/romextract_qvarena_emit.cpp
    port/src/romimport/romextract_qvarena_check.cpp
    port/src/romimport/romextract_qvarena_all.cpp
    port/src/romimport/romextract_qvarena_scene.cpp)

# Archives written from a fixture image's stage files with a test scene,
# read back by python's zipfile, unzip -t and the typed archive checker;
# the checks and the run's skips, rewrites, clean-up and fast cache.
qv_test(qv_stagepkg_archive_test
  SOURCES tests/port/src/romimport/romextract_qvarena_archive_test.cpp
  DEPS qv_stagearchive qv_stagescene qv_stagepkg qv_romexport qv_romimport qv_stagedata qv_scenario_setup qv_scenario qv_assets qv_audio qv_core qv_engine
  LIBS qv_romfixture ZLIB::ZLIB nlohmann_json::nlohmann_json
  TIMEOUT 600)
if(TARGET qv_stagepkg_archive_test)
  target_include_directories(qv_stagepkg_archive_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures
    ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/tests/port/src)
  target_compile_definitions(qv_stagepkg_archive_test PRIVATE QV_PYTHON3="${QV_PYTHON3}"
    QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()

# The row counter and the checks of archives on disk over arbitrary bytes.
qv_fuzz(qv_qvarena_check_fuzz SOURCES tests/fuzz/qvarena_check_fuzz.cpp
  DEPS qv_stagearchive qv_stagescene qv_stagepkg qv_romexport qv_romimport qv_stagedata qv_scenario_setup qv_scenario qv_assets qv_audio qv_core qv_engine)
if(TARGET qv_qvarena_check_fuzz)
  target_include_directories(qv_qvarena_check_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
endif()

# The program itself on the standard fixture image: the arena archives it writes.
qv_test(qv_romextract_arena_program_test
  SOURCES tests/port/src/romimport/romextract_qvarena_program_test.cpp
  DEPS qv_assets qv_core
  LIBS qv_romfixture
  TIMEOUT 900)
if(TARGET qv_romextract_arena_program_test)
  target_include_directories(qv_romextract_arena_program_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src
    ${CMAKE_SOURCE_DIR}/tests/fixtures)
  target_compile_definitions(qv_romextract_arena_program_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
  add_dependencies(qv_romextract_arena_program_test QorvaneVell)
endif()

# The whole export of the program on an image with models and every stage's files: every family written, checked
# and registered, then answered from the stamps.
qv_test(qv_romextract_all_program_test
  SOURCES tests/port/src/romimport/romextract_all_program_test.cpp
  DEPS qv_assets qv_core qv_engine
  LIBS qv_romfixture ZLIB::ZLIB
  TIMEOUT 1800)
if(TARGET qv_romextract_all_program_test)
  target_include_directories(qv_romextract_all_program_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src
    ${CMAKE_SOURCE_DIR}/tests/fixtures)
  target_compile_definitions(qv_romextract_all_program_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
  add_dependencies(qv_romextract_all_program_test QorvaneVell)
endif()

# The stage package export of the program on the full-size fixture beside its single-pass limit, and a later start
# beside what its checks must read.
qv_bench(qv_stagepkg_export_bench SOURCES bench/stagepkg_export_bench.cpp DEPS qv_assets qv_core qv_engine)
if(TARGET qv_stagepkg_export_bench)
  target_include_directories(qv_stagepkg_export_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures ${CMAKE_SOURCE_DIR}/bench)
  target_link_libraries(qv_stagepkg_export_bench PRIVATE qv_romfixture ZLIB::ZLIB OpenSSL::Crypto)
  target_compile_definitions(qv_stagepkg_export_bench PRIVATE QV_PROGRAM="$<TARGET_FILE:QorvaneVell>")
  add_dependencies(qv_stagepkg_export_bench QorvaneVell)
endif()
