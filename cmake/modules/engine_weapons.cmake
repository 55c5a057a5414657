# Player II: weapon and function lookups (graph values first), weapon-graph
# properties, the inventory, equip requests and the automatic switch,
# ammunition, the gun-function toggles and the active menu.
target_sources(qv_engine PRIVATE
  src/game/weapons/bgun_lookup.cpp
  src/game/weapons/weapongraph_props.cpp
  src/game/weapons/bgun_equip.cpp
  src/game/weapons/bgun_funcs.cpp
  src/game/weapons/inv.cpp
  src/game/weapons/activemenu.cpp
  src/game/weapons/bgun_tick.cpp
  src/game/weapons/bgun_change.cpp
  src/game/weapons/bgun_reset.cpp
  src/game/weapons/bgun_attack.cpp
  src/game/weapons/bgun_aim.cpp
  src/game/weapons/bgun_hands.cpp
  src/game/weapons/bgun_spread.cpp
  src/game/weapons/bgun_noise.cpp
  src/game/weapons/bgun_hitsnd.cpp
  # STANDIN (weak): positional volume and pan of the hit sounds.
  src/game/weapons/bgun_hitsnd_standins.cpp
  # STANDIN (weak): gun slide, gun memory loading, held rockets and shot noise.
  src/game/weapons/bgun_tick_standins.cpp
  # STANDIN (weak): the graph runtime's lookups.
  src/game/weapons/bgun_standins.cpp
  # STANDIN (weak): the firing range's weapon slot and the simulants' orders.
  src/game/weapons/activemenu_standins.cpp)

# The weapon manager reads the fixture's records through the loader pool;
# input, texts and the menu engine's root dialog answer from the fixture.
set(QV_WEAPONS_WRAPS loaderPoolGetWeapon loaderPoolGetDefaultAim loaderPoolGetDefaultNoise
  catalogWeaponIdByRuntimeWeaponNum catalogResolveWeapon langGet actionHeld actionPressed actionAxis
  inputMouseIsLocked inputMouseGetAbsScaledDelta catalogGetMpWeaponNum menuPushRootDialog menuIsDialogOpen)
# The hands' sounds are recorded by the hands test.
set(QV_WEAPONS_TEST_WRAPS sndStart)

qv_test(qv_weapons_test
  SOURCES
    tests/fixtures/weapon_fixture.cpp
    tests/src/game/weapons/bgun_lookup_test.cpp
    tests/src/game/weapons/weapongraph_props_test.cpp
    tests/src/game/weapons/bgun_equip_test.cpp
    tests/src/game/weapons/bgun_funcs_test.cpp
    tests/src/game/weapons/inv_test.cpp
    tests/src/game/weapons/activemenu_test.cpp
    tests/src/game/weapons/bgun_tick_test.cpp
  DEPS qv_engine qv_core)
if(TARGET qv_weapons_test)
  target_include_directories(qv_weapons_test PRIVATE ${CMAKE_SOURCE_DIR}/src/game ${CMAKE_SOURCE_DIR}/tests/fixtures)
  foreach(sym ${QV_WEAPONS_WRAPS} ${QV_WEAPONS_TEST_WRAPS})
    target_link_options(qv_weapons_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# Random weapon and graph records through the lookups, the automatic choice, ammunition and slot details.
qv_fuzz(qv_weapons_fuzz SOURCES tests/fuzz/weapons_fuzz.cpp tests/fixtures/weapon_fixture.cpp DEPS qv_engine qv_core)
if(TARGET qv_weapons_fuzz)
  target_include_directories(qv_weapons_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/src/game ${CMAKE_SOURCE_DIR}/tests/fixtures)
  foreach(sym ${QV_WEAPONS_WRAPS})
    target_link_options(qv_weapons_fuzz PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# Random weapon records, trigger scripts and requests through 600 frames of the weapon tick.
qv_fuzz(qv_bgun_tick_fuzz SOURCES tests/fuzz/bgun_tick_fuzz.cpp tests/fixtures/weapon_fixture.cpp DEPS qv_engine qv_core)
if(TARGET qv_bgun_tick_fuzz)
  target_include_directories(qv_bgun_tick_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/src/game ${CMAKE_SOURCE_DIR}/tests/fixtures)
  foreach(sym ${QV_WEAPONS_WRAPS})
    target_link_options(qv_bgun_tick_fuzz PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The weapon tick of four dual-wielding players firing automatic guns, as a share of the frame (goal: 2 %).
qv_bench(qv_bgun_tick_bench SOURCES bench/bgun_tick_bench.cpp tests/fixtures/weapon_fixture.cpp DEPS qv_engine qv_core)
if(TARGET qv_bgun_tick_bench)
  target_include_directories(qv_bgun_tick_bench PRIVATE ${CMAKE_SOURCE_DIR}/src/game ${CMAKE_SOURCE_DIR}/tests/fixtures)
  foreach(sym ${QV_WEAPONS_WRAPS})
    target_link_options(qv_bgun_tick_bench PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The built program on the fixture stage, headless with the leak check on: the fixture weapons fired, changed to
# their second function, reloaded, held and released through the program's own input, read from its weapon
# diagnostics.
qv_test(qv_bgun_program_test
  SOURCES tests/src/game/weapons/bgun_program_test.cpp
  TIMEOUT 600)
if(TARGET qv_bgun_program_test)
  add_dependencies(qv_bgun_program_test QorvaneVell qv_romfixture_tool)
endif()
