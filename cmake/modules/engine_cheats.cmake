# Cheats (the table, the enabled and active banks, the stage start and the
# cheats dialogs) and the combat-simulator challenges (availability,
# completions, feature unlocks, configurations and their loading). They read
# the solo game file, the players, the inventory, the match and the menus of
# the engine library.
target_sources(qv_engine PRIVATE
  src/game/menus/cheats.cpp
  src/game/mplayer/challenge.cpp
  src/game/mplayer/challenge_configs.cpp
  src/game/mplayer/challenge_menu.cpp
  # STANDIN (weak): the firing range's found-weapon test.
  src/game/mplayer/challenge_standins.cpp)

qv_test(qv_cheats_test
  SOURCES tests/src/game/menus/cheats_test.cpp
  DEPS qv_mods qv_assets qv_engine qv_core)

qv_test(qv_challenge_test
  SOURCES tests/src/game/mplayer/challenge_test.cpp
  DEPS qv_mods qv_assets qv_engine qv_core)
if(TARGET qv_challenge_test)
  # The firing range's found-weapon test, the catalog's weapon features, the rankings and the weapon-set
  # re-apply are the test's own.
  foreach(sym func0f19cbcc catalogGetMpWeaponUnlockFeature mpApplyWeaponSet mpGetTeamRankings)
    target_link_options(qv_challenge_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()
if(TARGET qv_cheats_test)
  # Predictable texts, a counted all-guns switch and a scripted companion probe.
  foreach(sym langGet invSetAllGuns func0f14a52c func0f14a560 tvpakIsAnyQorvaneVell)
    target_link_options(qv_cheats_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# Test worlds that answer these calls with their own switches keep doing so
# through a link wrap now that the engine library carries the real ones. Run
# once every module file has declared its targets.
function(qv_wrap_fake symbol)
  get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(NOT type STREQUAL "EXECUTABLE")
      continue()
    endif()
    get_target_property(srcs ${t} SOURCES)
    foreach(f ${ARGN})
      list(FIND srcs ${f} a)
      list(FIND srcs ${CMAKE_SOURCE_DIR}/${f} b)
      if(a GREATER -1 OR b GREATER -1)
        target_link_options(${t} PRIVATE -Wl,--wrap=${symbol})
        break()
      endif()
    endforeach()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL qv_wrap_fake cheatIsActive
  tests/src/game/player/playermgr_test.cpp tests/src/game/stage/setup_fakes.cpp tests/fixtures/spawn_world.cpp
  tests/fixtures/chrstage.cpp tests/fixtures/snd_services_fake.cpp tests/fixtures/weapon_fixture.cpp)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL qv_wrap_fake challengeIsFeatureUnlocked
  tests/src/game/mplayer/mpweaponset_test.cpp tests/src/game/mplayer/mpscenariomenu_test.cpp
  tests/port/src/catalog/catalog_svc_fake.cpp)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL qv_wrap_fake challengeLoadConfig
  tests/src/game/mplayer/mppreset_test.cpp)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL qv_wrap_fake mpCheatsActive
  tests/src/game/mplayer/mpmatch_test.cpp)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL qv_wrap_fake mpCurrentChallengeName
  tests/src/game/mplayer/mpscenario_test.cpp)

# The start-up of the built program on the fixture ROM.
qv_test(qv_challenge_program_test
  SOURCES tests/src/game/mplayer/challenge_program_test.cpp
  DEPS qv_core
  XVFB)
if(TARGET qv_challenge_program_test)
  add_dependencies(qv_challenge_program_test QorvaneVell qv_romfixture_tool)
endif()

# Random string-bank bytes, configuration numbers and buffer sizes through the loader and the text getters.
qv_fuzz(qv_challenge_fuzz SOURCES tests/fuzz/challenge_fuzz.cpp DEPS qv_mods qv_assets qv_engine qv_core)
