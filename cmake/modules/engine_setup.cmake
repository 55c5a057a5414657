# Stage setup: the compiled setup block and pads file of a stage, the setup
# command stream with its two passes, object construction and the
# per-stage object pools.
target_sources(qv_engine PRIVATE
  ${CMAKE_SOURCE_DIR}/src/game/stage/setup.cpp
  ${CMAKE_SOURCE_DIR}/src/game/stage/setup_props.cpp
  ${CMAKE_SOURCE_DIR}/src/game/stage/setup_objects.cpp
  ${CMAKE_SOURCE_DIR}/src/game/stage/setup_records.cpp
  ${CMAKE_SOURCE_DIR}/src/game/stage/propsreset.cpp
  # The screens' command lists the screen templates start on.
  ${CMAKE_SOURCE_DIR}/src/game/props/tvscreen_lists.cpp
  # STANDIN: what the setup calls of props, characters, inventory, objectives, the match and the scenario graphs.
  ${CMAKE_SOURCE_DIR}/src/game/stage/setup_standins.cpp)

find_program(QV_SETUP_PYTHON3 NAMES python3)

# The setup against recording fakes of the services it calls, the fixture stage world for portals, and the
# python writer of the block.
qv_test(qv_setup_test
  SOURCES
    tests/src/game/stage/setup_test.cpp
    tests/src/game/stage/setup_fakes.cpp
    tests/src/game/stage/setup_fakes_pads.cpp
    tests/fixtures/stage_world.cpp
  DEPS qv_engine qv_core
  LIBS nlohmann_json::nlohmann_json)
if(TARGET qv_setup_test)
  target_compile_definitions(qv_setup_test PRIVATE QV_PYTHON3="${QV_SETUP_PYTHON3}" QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()

# Missing sources end the process through the real scenario runtime.
qv_test(qv_setup_death_test
  SOURCES
    tests/src/game/stage/setup_death_test.cpp
    tests/src/game/stage/setup_fakes.cpp
  DEPS qv_scenario qv_engine qv_core)

# Block resolution and both passes over arbitrary blocks, with the recording fakes.
qv_fuzz(qv_setup_fuzz
  SOURCES tests/fuzz/setup_fuzz.cpp tests/src/game/stage/setup_fakes.cpp tests/src/game/stage/setup_fakes_pads.cpp
  DEPS qv_engine qv_core)
if(TARGET qv_setup_fuzz)
  target_include_directories(qv_setup_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures ${CMAKE_SOURCE_DIR}/tests/src/game)
endif()

# Loading and creating a 5,000-command stream against its 10 ms limit.
qv_bench(qv_setup_bench
  SOURCES bench/setup_bench.cpp tests/src/game/stage/setup_fakes.cpp tests/src/game/stage/setup_fakes_pads.cpp
  DEPS qv_engine qv_core)
if(TARGET qv_setup_bench)
  target_include_directories(qv_setup_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/src/game)
endif()

# The match module's participant count and weapon locations, and the prop
# list and inventory calls the setup makes, answer from the recording fakes
# in every setup test program.
foreach(t qv_setup_test qv_setup_death_test qv_setup_fuzz qv_setup_bench)
  if(TARGET ${t})
    target_link_options(${t} PRIVATE -Wl,--wrap=mpGetActiveBotCount -Wl,--wrap=mpIsParticipantActive
      -Wl,--wrap=mpGetMpWeaponByLocation -Wl,--wrap=scenarioInitProps -Wl,--wrap=scenarioNumProps -Wl,--wrap=mpHasSimulants
      -Wl,--wrap=mpIsSimSlotEnabled -Wl,--wrap=propActivate -Wl,--wrap=propActivateThisFrame
      -Wl,--wrap=propEnable -Wl,--wrap=propReparent -Wl,--wrap=propGetBbox
      -Wl,--wrap=invInit -Wl,--wrap=invInsertTextOverride -Wl,--wrap=matchOptionsForceBit)
  endif()
endforeach()
