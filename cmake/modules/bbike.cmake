# Hoverbike mode: mounting with the boarding blend, riding with collision,
# sliding and pushing, seating, the engine sound and the dismount spots.
qv_library(qv_bbike APP
  SOURCES
    src/game/player/bbike.cpp
  DEPS qv_core)

# The mode on the movement fixture's arena, headless: the bike's motion model, hover and sounds are the test's
# recordings (the bike's speed is set by the test); collision, rooms and the head are the real ones.
qv_test(qv_bbike_test
  SOURCES
    tests/src/game/player/bbike_test.cpp
    tests/fixtures/bbike_wraps.cpp
    tests/fixtures/bmove_fixture.cpp
    tests/fixtures/chrstage.cpp
    tests/fixtures/tilebuilder.cpp
  DEPS qv_bbike qv_bmove qv_chr qv_engine qv_audio qv_core)

# Random throttle, steering, speeds and frame lengths from a random placement: bike and rider stay finite and
# out of the walls.
qv_fuzz(qv_bbike_fuzz
  SOURCES tests/fuzz/bbike_fuzz.cpp tests/fixtures/bbike_wraps.cpp tests/fixtures/bmove_fixture.cpp
    tests/fixtures/chrstage.cpp tests/fixtures/tilebuilder.cpp
  DEPS qv_bbike qv_bmove qv_chr qv_engine qv_audio qv_core)
if(TARGET qv_bbike_fuzz)
  target_include_directories(qv_bbike_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()

# A bike frame beside the collision queries it makes.
qv_bench(qv_bbike_bench
  SOURCES bench/bbike_bench.cpp tests/fixtures/bbike_wraps.cpp tests/fixtures/bmove_fixture.cpp
    tests/fixtures/chrstage.cpp tests/fixtures/tilebuilder.cpp
  DEPS qv_bbike qv_bmove qv_chr qv_engine qv_audio qv_core)
if(TARGET qv_bbike_bench)
  target_include_directories(qv_bbike_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures ${CMAKE_SOURCE_DIR}/tests)
endif()

# The bike's side (motion model, hover, box, sounds, scene events, input) is the fixture's (bbike_wraps.cpp);
# the movement fixture's recordings of the character library.
foreach(t qv_bbike_test qv_bbike_fuzz qv_bbike_bench)
  if(TARGET ${t})
    target_link_options(${t} PRIVATE
      -Wl,--wrap=footstepChooseSound -Wl,--wrap=chrDamageByLaser -Wl,--wrap=chrYeetFromPos
      -Wl,--wrap=hoverbikeUpdateMovement -Wl,--wrap=hovTick -Wl,--wrap=func0f069c70
      -Wl,--wrap=hoverpropGetTurnAngle -Wl,--wrap=hoverpropSetTurnAngle -Wl,--wrap=hovUpdateGround
      -Wl,--wrap=setup0f09233c -Wl,--wrap=objFindBboxRodata -Wl,--wrap=objGetBbox -Wl,--wrap=objApplyMomentum
      -Wl,--wrap=objFreeEmbedmentOrProjectile -Wl,--wrap=psStopSound -Wl,--wrap=psSetPitch
      -Wl,--wrap=psSetVolume -Wl,--wrap=sceneFire -Wl,--wrap=actionPressed -Wl,--wrap=actionValue
      -Wl,--wrap=optionsGetControlMode -Wl,--wrap=joyCountButtonsOnSpecificSamples
      -Wl,--wrap=objectiveCheckRoomEntered)
  endif()
endforeach()

# The program on the fixture stage with a hoverbike of the setup: mounted by --debug-mount-bike, ridden on the
# throttle and left by the exit action under a fixed-step smoke script.
qv_test(qv_bbike_program_test SOURCES tests/src/game/player/bbike_program_test.cpp XVFB TIMEOUT 300)
if(TARGET qv_bbike_program_test)
  add_dependencies(qv_bbike_program_test QorvaneVell qv_romfixture_tool)
endif()

# The same program run on: the bike, then a grabbed crate, the drone with its lens and read-out, night vision and the
# IR scanner, under one fixed-step smoke script.
qv_test(qv_bdevices_program_test SOURCES tests/src/game/player/bdevices_program_test.cpp XVFB TIMEOUT 300)
if(TARGET qv_bdevices_program_test)
  add_dependencies(qv_bdevices_program_test QorvaneVell qv_romfixture_tool)
endif()
