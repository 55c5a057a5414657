# Scenario sources: a stage's public scenario package (lookup, member paths,
# the JSON text scanner), the active graph state with its node kind table,
# graph texts and failure reports, the spawn and path tables, and the native
# stage tables compiled from a package: the padfile with its navigation
# tables (loaded or generated), the portal table and the tile cache.
qv_library(qv_scenario APP
  SOURCES
    port/src/scenario/scenario_source.cpp
    port/src/scenario/scenario_source_graph.cpp
    port/src/scenario/scenario_source_tables.cpp
    port/src/scenario/scenario_source_pads.cpp
    port/src/scenario/scenario_source_pads_file.cpp
    port/src/scenario/scenario_source_nav.cpp
    port/src/scenario/scenario_source_portal.cpp
    port/src/scenario/scenario_source_tiles.cpp)

qv_test(qv_scenario_test
  SOURCES
    tests/port/src/scenario/scenario_source_test.cpp
    tests/port/src/scenario/scenario_source_graph_test.cpp
    tests/port/src/scenario/scenario_source_tables_test.cpp
    tests/port/src/catalog/catalog_svc_fake.cpp
  DEPS qv_scenario qv_romimport qv_core qv_engine
  LIBS qv_romfixture ZLIB::ZLIB)
if(TARGET qv_scenario_test)
  target_include_directories(qv_scenario_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/tests/port/src)
  target_compile_definitions(qv_scenario_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

# The stage tables against the real mod asset compiler (the collision mesh through the catalog) and the collision
# tests' portal and tile builders.
qv_test(qv_scenario_stage_test
  SOURCES
    tests/port/src/scenario/scenario_source_pads_test.cpp
    tests/port/src/scenario/scenario_source_nav_test.cpp
    tests/port/src/scenario/scenario_source_portal_test.cpp
    tests/fixtures/tilebuilder.cpp
  DEPS qv_scenario qv_modasset qv_core qv_engine
  LIBS qv_romfixture ZLIB::ZLIB nlohmann_json::nlohmann_json)
if(TARGET qv_scenario_stage_test)
  target_include_directories(qv_scenario_stage_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/tests/port/src)
  target_compile_definitions(qv_scenario_stage_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

qv_fuzz(qv_scenario_scan_fuzz SOURCES tests/fuzz/scenario_scan_fuzz.cpp DEPS qv_scenario qv_core qv_engine)
if(TARGET qv_scenario_scan_fuzz)
  target_include_directories(qv_scenario_scan_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()

qv_fuzz(qv_scenario_tables_fuzz SOURCES tests/fuzz/scenario_tables_fuzz.cpp DEPS qv_scenario qv_core qv_engine)
if(TARGET qv_scenario_tables_fuzz)
  target_include_directories(qv_scenario_tables_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()

qv_bench(qv_scenario_bench SOURCES bench/scenario_source_bench.cpp DEPS qv_scenario qv_core qv_engine)
if(TARGET qv_scenario_bench)
  target_include_directories(qv_scenario_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/bench)
  target_link_libraries(qv_scenario_bench PRIVATE nlohmann_json::nlohmann_json)
endif()

qv_bench(qv_scenario_stage_bench SOURCES bench/scenario_stage_bench.cpp DEPS qv_scenario qv_core qv_engine)
if(TARGET qv_scenario_stage_bench)
  target_include_directories(qv_scenario_stage_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/bench)
  target_link_libraries(qv_scenario_stage_bench PRIVATE nlohmann_json::nlohmann_json)
endif()
