# The remote camera drone: launch, steering, the move with sliding, ground
# following and the height band, bump sounds, buttons and pickup.
qv_library(qv_eyespy APP
  SOURCES
    src/game/player/eyespy.cpp
  DEPS qv_core)

# The drone on the movement fixture's arena, headless: input, sounds, messages and pickups are recorded by the
# test's wrappers; collision, rooms and the drone's character are the real ones.
qv_test(qv_eyespy_test
  SOURCES
    tests/src/game/player/eyespy_test.cpp
    tests/fixtures/bmove_fixture.cpp
    tests/fixtures/chrstage.cpp
    tests/fixtures/tilebuilder.cpp
  DEPS qv_eyespy qv_bmove qv_chr qv_engine qv_audio qv_core)

# Random sticks, buttons, mouse and frame lengths from a random start: the drone stays finite, inside the walls
# and within its height band.
qv_fuzz(qv_eyespy_fuzz
  SOURCES tests/fuzz/eyespy_fuzz.cpp tests/fixtures/eyespy_wraps.cpp tests/fixtures/bmove_fixture.cpp
    tests/fixtures/chrstage.cpp tests/fixtures/tilebuilder.cpp
  DEPS qv_eyespy qv_bmove qv_chr qv_engine qv_audio qv_core)
if(TARGET qv_eyespy_fuzz)
  target_include_directories(qv_eyespy_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()

# A drone frame beside the collision queries it makes.
qv_bench(qv_eyespy_bench
  SOURCES bench/eyespy_bench.cpp tests/fixtures/eyespy_wraps.cpp tests/fixtures/bmove_fixture.cpp
    tests/fixtures/chrstage.cpp tests/fixtures/tilebuilder.cpp
  DEPS qv_eyespy qv_bmove qv_chr qv_engine qv_audio qv_core)
if(TARGET qv_eyespy_bench)
  target_include_directories(qv_eyespy_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures ${CMAKE_SOURCE_DIR}/tests)
endif()

# The drone's wrappers: its input, sounds, messages and pickups come from the test, the fuzz input or the
# benchmark; the movement fixture's own recordings of the character library.
foreach(t qv_eyespy_test qv_eyespy_fuzz qv_eyespy_bench)
  if(TARGET ${t})
    target_link_options(${t} PRIVATE
      -Wl,--wrap=footstepChooseSound -Wl,--wrap=chrDamageByLaser -Wl,--wrap=chrYeetFromPos
      -Wl,--wrap=actionHeld -Wl,--wrap=actionValue -Wl,--wrap=inputMouseGetScaledDelta
      -Wl,--wrap=optionsGetControlMode -Wl,--wrap=optionsGetForwardPitch
      -Wl,--wrap=sndStart -Wl,--wrap=snd00010718 -Wl,--wrap=psSetVolume -Wl,--wrap=psStopSound
      -Wl,--wrap=hudmsgCreate -Wl,--wrap=langGet -Wl,--wrap=bgunGetName
      -Wl,--wrap=invHasSingleWeaponIncAllGuns -Wl,--wrap=weaponPlayPickupSound
      -Wl,--wrap=currentPlayerQueuePickupWeaponHudmsg -Wl,--wrap=coordTriggerProxies)
  endif()
endforeach()
