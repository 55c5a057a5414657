# The player's frame: the tick in its order with the kill plane and the end
# of a played-out death, the collision geometry, screen effects and pause,
# the scripted modes and camera placement, the third-person body and its
# frame; weak stand-ins for what it calls
# of subsystems not built yet.
qv_library(qv_playertick APP
  SOURCES
    src/game/player/player_tick.cpp
    src/game/player/player_fx.cpp
    src/game/player/player_modes.cpp
    src/game/player/player_rocket.cpp
    src/game/player/player_cutscene_play.cpp
    src/game/player/player_body.cpp
    src/game/player/player_body_tick.cpp
    # STANDIN: buddies, beams, explosions, shake, guns, pause dialogs, the body's animation choice and sound place.
    src/game/player/player_tick_standins.cpp
  DEPS qv_bmove qv_chr qv_engine qv_core)

# The frame on the movement fixture's stage, headless; the input stage, the
# title and the stage end it calls are the test's own (player_tick_test.cpp).
qv_test(qv_player_tick_test
  SOURCES
    tests/src/game/player/player_tick_test.cpp
    tests/src/game/player/player_fx_test.cpp
    tests/src/game/player/player_modes_test.cpp
    tests/src/game/player/player_cutscene_play_test.cpp
    tests/src/game/player/player_body_test.cpp
    tests/fixtures/player_tick_fakes.cpp
    tests/fixtures/bmove_fixture.cpp
    tests/fixtures/chrstage.cpp
    tests/fixtures/tilebuilder.cpp
  DEPS qv_playertick qv_gunmem qv_stagedata qv_modasset qv_bmove qv_chr qv_engine qv_audio qv_core)
if(TARGET qv_player_tick_test)
  target_include_directories(qv_player_tick_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src/input)
  target_link_options(qv_player_tick_test PRIVATE -Wl,--wrap=explosionCreateSimple -Wl,--wrap=footstepChooseSound)
  # The buddies' spawns are recorded in place of the characters' own.
  target_link_options(qv_player_tick_test PRIVATE -Wl,--wrap=chrSpawnAtCoord)
endif()

qv_bench(qv_player_tick_bench
  SOURCES bench/player_tick_bench.cpp tests/fixtures/player_tick_fakes.cpp tests/fixtures/bmove_fixture.cpp
    tests/fixtures/chrstage.cpp tests/fixtures/tilebuilder.cpp
  DEPS qv_playertick qv_gunmem qv_stagedata qv_modasset qv_bmove qv_chr qv_engine qv_audio qv_core)
if(TARGET qv_player_tick_bench)
  target_include_directories(qv_player_tick_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures ${CMAKE_SOURCE_DIR}/tests)
  target_link_options(qv_player_tick_bench PRIVATE -Wl,--wrap=footstepChooseSound)
endif()

# The movement fixture records the laser damage and the explosion throw in place of the character library's own.
foreach(t qv_player_tick_test qv_player_tick_bench)
  if(TARGET ${t})
    target_link_options(${t} PRIVATE -Wl,--wrap=chrDamageByLaser -Wl,--wrap=chrYeetFromPos)
  endif()
endforeach()

# The built program on the fixture stage served as a solo stage, headless with the leak check on: walking into a
# hole over the void, the kill plane forces the death and the stage ends.
qv_test(qv_player_tick_program_test
  SOURCES tests/src/game/player/player_tick_program_test.cpp
  TIMEOUT 600)
if(TARGET qv_player_tick_program_test)
  add_dependencies(qv_player_tick_program_test QorvaneVell qv_romfixture_tool)
endif()
