# Grab mode: holding a movable object and moving with it as one body, with
# the lag, sliding, pushing, the blocked-turn push-out and the release checks.
qv_library(qv_bgrab APP
  SOURCES
    src/game/player/bgrab.cpp
  DEPS qv_core)

# The mode on the movement fixture's arena, headless; the held object's own move is the test's (a cylinder
# tested against the arena's real walls), its momentum and the hoverbike mount are recorded.
qv_test(qv_bgrab_test
  SOURCES
    tests/src/game/player/bgrab_test.cpp
    tests/fixtures/bgrab_wraps.cpp
    tests/fixtures/bmove_fixture.cpp
    tests/fixtures/chrstage.cpp
    tests/fixtures/tilebuilder.cpp
  DEPS qv_bgrab qv_bmove qv_chr qv_engine qv_audio qv_core)

# Random steps, analog input, turns and frame lengths from a random placement: both bodies stay finite and out
# of the walls.
qv_fuzz(qv_bgrab_fuzz
  SOURCES tests/fuzz/bgrab_fuzz.cpp tests/fixtures/bgrab_wraps.cpp tests/fixtures/bmove_fixture.cpp
    tests/fixtures/chrstage.cpp tests/fixtures/tilebuilder.cpp
  DEPS qv_bgrab qv_bmove qv_chr qv_engine qv_audio qv_core)
if(TARGET qv_bgrab_fuzz)
  target_include_directories(qv_bgrab_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()

# The objects' side of the grab is the fixture's (bgrab_wraps.cpp); the movement fixture's recordings of the
# character library.
foreach(t qv_bgrab_test qv_bgrab_fuzz)
  if(TARGET ${t})
    target_link_options(${t} PRIVATE
      -Wl,--wrap=footstepChooseSound -Wl,--wrap=chrDamageByLaser -Wl,--wrap=chrYeetFromPos
      -Wl,--wrap=func0f072144 -Wl,--wrap=objApplyMomentum -Wl,--wrap=func0f069c70 -Wl,--wrap=hovTick
      -Wl,--wrap=objGetHovBobOffsetY -Wl,--wrap=objFreeProjectile -Wl,--wrap=currentPlayerTryMountHoverbike
      -Wl,--wrap=objectiveCheckRoomEntered -Wl,--wrap=objGetBbox -Wl,--wrap=debugIsTurboModeEnabled)
  endif()
endforeach()
if(TARGET qv_bgrab_test)
  # The test says when a smoke script runs.
  target_link_options(qv_bgrab_test PRIVATE -Wl,--wrap=smokeHarnessIsActive)
endif()
