# Scenario sources II: the stage setup compiled from a scenario package (the
# setup table with its field application, "objects.json", the AI lists of
# "ai/ailists.json", the setup behaviour links and the stage setup block).
# Its own library: test programs that serve the setup block from fakes link
# the rest of the scenario library without it.
qv_library(qv_scenario_setup APP
  SOURCES
    port/src/scenario/scenario_source_setup.cpp
    port/src/scenario/scenario_source_setup_fields.cpp
    port/src/scenario/scenario_source_ailists.cpp
    port/src/scenario/scenario_source_setup_links.cpp
    port/src/scenario/scenario_source_setup_block.cpp)

# The table, field places, readers, AI lists, byte-code and block layout, with packages written by the fixture
# generator, the python block decoder and the python AI list assembler.
qv_test(qv_scenario_setup_test
  SOURCES
    tests/port/src/scenario/scenario_setup_test.cpp
    tests/port/src/catalog/catalog_svc_fake.cpp
  DEPS qv_scenario_setup qv_scenario qv_romimport qv_core qv_engine
  LIBS qv_romfixture ZLIB::ZLIB nlohmann_json::nlohmann_json)
if(TARGET qv_scenario_setup_test)
  target_include_directories(qv_scenario_setup_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/tests/port/src)
  target_compile_definitions(qv_scenario_setup_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

# A stage whose setup is compiled from its package, loaded and created by the stage setup with its recording fakes
# (their setup entry points are weak, so the real compile and link check serve this program). The pads come from
# the fakes' pads file: their pads loader, linked first, stands in for the scenario library's.
qv_test(qv_scenario_setup_stage_test
  SOURCES
    tests/src/game/stage/scenario_setup_stage_test.cpp
    tests/src/game/stage/setup_fakes.cpp
    tests/src/game/stage/setup_fakes_pads.cpp
    tests/fixtures/stage_world.cpp
  DEPS qv_scenario_setup qv_scenario qv_engine qv_core
  LIBS nlohmann_json::nlohmann_json)
if(TARGET qv_scenario_setup_stage_test)
  target_include_directories(qv_scenario_setup_stage_test PRIVATE
    ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/tests/port/src ${CMAKE_SOURCE_DIR}/tests/src/game)
  target_compile_definitions(qv_scenario_setup_stage_test PRIVATE
    QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QV_PYTHON3="${QV_PYTHON3}")
  target_link_options(qv_scenario_setup_stage_test PRIVATE -Wl,--allow-multiple-definition -Wl,--wrap=mpGetActiveBotCount
    -Wl,--wrap=mpIsParticipantActive -Wl,--wrap=mpGetMpWeaponByLocation -Wl,--wrap=scenarioInitProps -Wl,--wrap=scenarioNumProps -Wl,--wrap=mpHasSimulants
      -Wl,--wrap=mpIsSimSlotEnabled -Wl,--wrap=propActivate -Wl,--wrap=propActivateThisFrame
      -Wl,--wrap=propEnable -Wl,--wrap=propReparent -Wl,--wrap=propGetBbox
      -Wl,--wrap=invInit -Wl,--wrap=invInsertTextOverride)
endif()

# Both setup readers into one table, the AI list reader, and the whole compile over in-memory members.
qv_fuzz(qv_scenario_setup_fuzz SOURCES tests/fuzz/scenario_setup_fuzz.cpp DEPS qv_scenario_setup qv_scenario qv_core qv_engine)
if(TARGET qv_scenario_setup_fuzz)
  target_include_directories(qv_scenario_setup_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()

# A large stage's setup compiled beside nlohmann-json parsing the same member texts.
qv_bench(qv_scenario_setup_bench SOURCES bench/scenario_setup_bench.cpp DEPS qv_scenario_setup qv_scenario qv_core qv_engine)
if(TARGET qv_scenario_setup_bench)
  target_include_directories(qv_scenario_setup_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/bench)
  target_link_libraries(qv_scenario_setup_bench PRIVATE nlohmann_json::nlohmann_json)
endif()
