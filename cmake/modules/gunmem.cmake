# Player VII: the gun memory and its staged loading, the model sources behind
# gun file numbers, casings in flight, the shot beam slots, the gun
# placement and render, and the third-person body's animation choice. A
# library above the engine and the model loader: programs and
# tests without it keep the engine's weak least forms (the guns count as
# loaded at once).
qv_library(qv_gunmem APP
  SOURCES
    src/game/weapons/bgun_mem.cpp
    src/game/weapons/bgun_source.cpp
    src/game/weapons/casing.cpp
    src/game/weapons/bgun_place.cpp
    src/game/weapons/bgun_fx.cpp
    # STANDIN (weak): the barrel smoke of the world effects.
    src/game/weapons/bgun_fx_standins.cpp
    src/game/weapons/bgun_render.cpp
    src/game/weapons/player_body_anim.cpp
    # STANDIN (weak): the spawn code's body choice and the projectile debug walk.
    src/game/weapons/bgun_mem_standins.cpp
    # STANDIN (weak): lens colour and TV screens of the render.
    # Link fallback of the character library's cloak opacity.
    src/game/weapons/bgun_render_standins.cpp
  DEPS qv_stagedata qv_audio qv_engine qv_core)

# The weapon fixture's records through the wrapped loader pool (engine_weapons.cmake);
# the body's hand file, the body's removal and started sounds are the test's own.
set(QV_GUNMEM_WRAPS ${QV_WEAPONS_WRAPS} catalogGetBodyHandFilenumChecked playerRemoveChrBody sndStart)

qv_test(qv_gunmem_test
  SOURCES
    tests/fixtures/weapon_fixture.cpp
    tests/fixtures/zip_fixture.cpp
    tests/fixtures/gunmem_fixture.cpp
    tests/src/game/weapons/bgun_mem_test.cpp
    tests/src/game/weapons/bgun_source_test.cpp
    tests/src/game/weapons/casing_test.cpp
    tests/src/game/weapons/bgun_place_test.cpp
    tests/src/game/weapons/bgun_fx_test.cpp
    tests/src/game/weapons/bgun_render_test.cpp
    tests/src/game/weapons/player_body_anim_test.cpp
  DEPS qv_gunmem qv_stagedata qv_modasset qv_audio qv_engine qv_core)
if(TARGET qv_gunmem_test)
  target_include_directories(qv_gunmem_test PRIVATE ${CMAKE_SOURCE_DIR}/src/game)
  foreach(sym ${QV_GUNMEM_WRAPS})
    target_link_options(qv_gunmem_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# Random model files through the single model load into a small block, and
# the reset lists of what loads into random room.
qv_fuzz(qv_gunmem_fuzz SOURCES tests/fuzz/gunmem_fuzz.cpp tests/fixtures/weapon_fixture.cpp
  DEPS qv_gunmem qv_stagedata qv_audio qv_engine qv_core)
# Random paths through the resolver of external gun model sources.
qv_fuzz(qv_gunmem_path_fuzz SOURCES tests/fuzz/gunmem_path_fuzz.cpp tests/fixtures/weapon_fixture.cpp
  DEPS qv_gunmem qv_stagedata qv_audio qv_engine qv_core)
foreach(t qv_gunmem_fuzz qv_gunmem_path_fuzz)
  if(TARGET ${t})
    target_include_directories(${t} PRIVATE ${CMAKE_SOURCE_DIR}/src/game ${CMAKE_SOURCE_DIR}/tests/fixtures)
    foreach(sym ${QV_WEAPONS_WRAPS} playerRemoveChrBody)
      target_link_options(${t} PRIVATE -Wl,--wrap=${sym})
    endforeach()
  endif()
endforeach()

# The worst frame of a weapon change (goal: 25 % of a frame) and the
# placement of two guns (goal: 2 %).
qv_bench(qv_gunmem_bench SOURCES bench/gunmem_bench.cpp tests/fixtures/weapon_fixture.cpp tests/fixtures/gunmem_fixture.cpp
  DEPS qv_gunmem qv_stagedata qv_audio qv_engine qv_core)
if(TARGET qv_gunmem_bench)
  target_include_directories(qv_gunmem_bench PRIVATE ${CMAKE_SOURCE_DIR}/src/game ${CMAKE_SOURCE_DIR}/tests/fixtures)
  foreach(sym ${QV_GUNMEM_WRAPS})
    target_link_options(qv_gunmem_bench PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The built program on the fixture stage: the unarmed player's hand model,
# extracted from the fixture image into a mesh archive, built by the model
# builder and loaded through the catalog; the slot weapon's staged load and,
# captured from the window, where its gun and hand are drawn.
# An X server of its own: the program draws its window there and reads its own frames back.
qv_test(qv_gunmem_program_test XVFB
  SOURCES tests/src/game/weapons/bgun_mem_program_test.cpp
  TIMEOUT 600)
if(TARGET qv_gunmem_program_test)
  add_dependencies(qv_gunmem_program_test QorvaneVell qv_romfixture_tool)
  # The numpy reference of the gun's screen place (tests/fixtures/gunview_ref.py).
  target_compile_definitions(qv_gunmem_program_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

# The built program on the fixture stage with an automatic slot weapon whose
# gun carries a muzzle flash: the program's own captures of the frames while
# its trigger is held show the flash at the muzzle, and none before the first
# shot.
qv_test(qv_gunflash_program_test XVFB
  SOURCES tests/src/game/weapons/bgun_flash_program_test.cpp
  TIMEOUT 600)
if(TARGET qv_gunflash_program_test)
  add_dependencies(qv_gunflash_program_test QorvaneVell qv_romfixture_tool)
  # The numpy reference of the muzzle's screen place (tests/fixtures/gunview_ref.py).
  target_compile_definitions(qv_gunflash_program_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()
qv_test(qv_gunrocket_program_test XVFB
  SOURCES tests/src/game/weapons/bgun_rocket_program_test.cpp
  TIMEOUT 600)
if(TARGET qv_gunrocket_program_test)
  add_dependencies(qv_gunrocket_program_test QorvaneVell qv_romfixture_tool)
  # The numpy reference of the rocket's flight (tests/fixtures/rocket_ref.py).
  target_compile_definitions(qv_gunrocket_program_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()
