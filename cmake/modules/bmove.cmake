# Player movement: the move modes and the movement frame, walking with
# collision, sliding and pushing, the vertical step with jumps, ladders,
# lifts and landing, and the head bob and breathing (the player's frame
# that drives it is in player_tick.cmake). The shared movement operations
# the capsule sweeps need are in the engine (src/game/player/bmove.cpp,
# engine_mesh.cmake).
qv_library(qv_bmove APP
  SOURCES
    src/game/player/bmove_tick.cpp
    src/game/player/bwalk.cpp
    src/game/player/bwalk_vertical.cpp
    src/game/player/bhead.cpp
    # The project's placeholder head model (game data the ROM does not hand over).
    src/game/player/bhead_model.cpp
    # STANDIN: what the movement calls of the hoverbike and grab modes, deaths, props, objects, sounds and guns.
    src/game/player/bmove_standins.cpp
  DEPS qv_chr qv_engine qv_core)

# The player on a small stage through the movement frame, headless, with a python3 reference of the walk.
qv_test(qv_bmove_test
  SOURCES
    tests/src/game/player/bmove_test.cpp
    tests/src/game/player/bhead_test.cpp
    tests/src/game/player/bwalk_test.cpp
    tests/src/game/player/bwalk_props_test.cpp
    tests/fixtures/bmove_fixture.cpp
    tests/fixtures/chrstage.cpp
    tests/fixtures/tilebuilder.cpp
  DEPS qv_bmove qv_chr qv_engine qv_audio qv_core)
if(TARGET qv_bmove_test)
  find_program(QV_BMOVE_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
  target_compile_definitions(qv_bmove_test PRIVATE QV_PYTHON3="${QV_BMOVE_PYTHON3}" QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_options(qv_bmove_test PRIVATE -Wl,--wrap=footstepChooseSound -Wl,--wrap=invHasBriefcase)
endif()

# A client's reported moves through the host's walk of its player.
qv_fuzz(qv_bmove_remote_fuzz
  SOURCES tests/fuzz/bmove_remote_fuzz.cpp tests/fixtures/bmove_fixture.cpp tests/fixtures/chrstage.cpp
    tests/fixtures/tilebuilder.cpp
  DEPS qv_bmove qv_chr qv_engine qv_audio qv_core)
if(TARGET qv_bmove_remote_fuzz)
  target_include_directories(qv_bmove_remote_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
  target_link_options(qv_bmove_remote_fuzz PRIVATE -Wl,--wrap=footstepChooseSound)
endif()

# The fixture records the laser damage and the explosion throw in place of the character library's own.
foreach(t qv_bmove_test qv_bmove_remote_fuzz)
  if(TARGET ${t})
    target_link_options(${t} PRIVATE -Wl,--wrap=chrDamageByLaser -Wl,--wrap=chrYeetFromPos)
  endif()
endforeach()
