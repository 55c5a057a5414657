# Objects: records, initialisation and freeing, collision geometry and pad
# placement, the object ticks with regeneration, drawing and shading. A
# library of its own so the prop walks' and stage setup's tests keep their
# recording fakes of these calls.
qv_library(qv_propobj APP
  SOURCES
    src/game/props/propobj.cpp
    src/game/props/propobj_geo.cpp
    src/game/props/propobj_tick.cpp
    src/game/props/propobj_render.cpp
    src/game/props/propobj_screen.cpp
    src/game/props/door.cpp
    src/game/props/door_use.cpp
    src/game/props/lift.cpp
    # STANDIN: what doors call of padlocks, lifts, the server's door message, glass opacity and flights.
    src/game/props/door_standins.cpp
    # STANDIN: what objects call of portals, inventories, wall hits and smoke.
    src/game/props/propobj_standins.cpp
  DEPS qv_core)

# Services of libraries the object tests do not link (the pause state, the effect graphs), which
# obj_wraps.cpp answers everywhere it is linked, the fuzz target included.
set(QV_PROPOBJ_UNLINKED_WRAPS lvIsPaused effectGraphResolveSparkType)

# What obj_wraps.cpp answers in place of the objects' neighbours.
set(QV_PROPOBJ_WRAPS psCreate objDamage objGetShotsTaken envGetObjShadeMode envGetDistFadeSettings camGetLodScaleZ
  camIsPosInFovAndVisibleRoom envIsPosInFogMaxDistance gfxAllocate modelRender func0f07063c
  setupGetCmdIndexByProp setupGetObjByCmdIndex setupGetNumCmds setupGetCmdByIndex modelTickAnimQuarterSpeed
  animGetTranslateAngle ${QV_PROPOBJ_UNLINKED_WRAPS})

# Objects on a small stage with the real collision; sounds, damage, fog, fade, the field of view,
# display memory, the model renderer and the setup stream answered by the test (obj_wraps.cpp).
qv_test(qv_propobj_test
  SOURCES
    tests/src/game/props/propobj_test.cpp
    tests/src/game/props/propobj_geo_test.cpp
    tests/src/game/props/propobj_tick_test.cpp
    tests/src/game/props/propobj_render_test.cpp
    tests/src/game/props/propobj_screen_test.cpp
    tests/fixtures/obj_wraps.cpp
    tests/fixtures/tilebuilder.cpp
  DEPS qv_propobj qv_chr qv_stagedata qv_engine qv_core)
if(TARGET qv_propobj_test)
  foreach(fn ${QV_PROPOBJ_WRAPS})
    target_link_options(qv_propobj_test PRIVATE -Wl,--wrap=${fn})
  endforeach()
  find_program(QV_PROPOBJ_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
  target_compile_definitions(qv_propobj_test PRIVATE QV_PYTHON3="${QV_PROPOBJ_PYTHON3}" QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()

# Objects from random models and flag words: made live, placed, moved and refreshed.
qv_fuzz(qv_propobj_fuzz
  SOURCES tests/fuzz/propobj_fuzz.cpp tests/fixtures/obj_wraps.cpp tests/fixtures/tilebuilder.cpp
  DEPS qv_propobj qv_chr qv_stagedata qv_engine qv_core)
if(TARGET qv_propobj_fuzz)
  target_include_directories(qv_propobj_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
  foreach(fn ${QV_PROPOBJ_UNLINKED_WRAPS})
    target_link_options(qv_propobj_fuzz PRIVATE -Wl,--wrap=${fn})
  endforeach()
endif()

# Object ticks and draws for 1,000 objects, 199 seen, four views, beside their plain placement matrices.
qv_bench(qv_propobj_bench SOURCES bench/propobj_bench.cpp tests/fixtures/obj_wraps.cpp tests/fixtures/tilebuilder.cpp
  DEPS qv_propobj qv_chr qv_stagedata qv_engine qv_core)
if(TARGET qv_propobj_bench)
  foreach(fn ${QV_PROPOBJ_WRAPS})
    target_link_options(qv_propobj_bench PRIVATE -Wl,--wrap=${fn})
  endforeach()
endif()

# Doors and lifts on the small object stage: the object wraps plus the key test, the HUD message and
# the server's door and lift messages recorded (door_fixture.cpp).
qv_test(qv_door_test
  SOURCES tests/src/game/props/door_test.cpp tests/src/game/props/lift_test.cpp tests/fixtures/door_fixture.cpp
    tests/fixtures/obj_wraps.cpp tests/fixtures/tilebuilder.cpp
  DEPS qv_propobj qv_chr qv_stagedata qv_engine qv_core)
if(TARGET qv_door_test)
  foreach(fn ${QV_PROPOBJ_WRAPS} invHasKeyFlags hudmsgCreateWithFlags glassCalculateOpacity sparksCreate)
    target_link_options(qv_door_test PRIVATE -Wl,--wrap=${fn})
  endforeach()
  target_compile_definitions(qv_door_test PRIVATE QV_PYTHON3="${QV_PROPOBJ_PYTHON3}" QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()

# Door groups, a lift and an escalator step from random setup values, ticked 120 frames with random uses.
qv_fuzz(qv_door_fuzz
  SOURCES tests/fuzz/door_fuzz.cpp tests/fixtures/door_fixture.cpp tests/fixtures/obj_wraps.cpp
    tests/fixtures/tilebuilder.cpp
  DEPS qv_propobj qv_chr qv_stagedata qv_engine qv_core)
if(TARGET qv_door_fuzz)
  target_include_directories(qv_door_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
  foreach(fn ${QV_PROPOBJ_WRAPS} invHasKeyFlags hudmsgCreateWithFlags glassCalculateOpacity)
    target_link_options(qv_door_fuzz PRIVATE -Wl,--wrap=${fn})
  endforeach()
endif()

# 200 doors and 10 lifts ticked for four player passes per frame, against 1 % of a 60 Hz frame.
qv_bench(qv_door_bench SOURCES bench/door_bench.cpp tests/fixtures/door_fixture.cpp tests/fixtures/obj_wraps.cpp
  tests/fixtures/tilebuilder.cpp
  DEPS qv_propobj qv_chr qv_stagedata qv_engine qv_core)
if(TARGET qv_door_bench)
  foreach(fn ${QV_PROPOBJ_WRAPS} invHasKeyFlags hudmsgCreateWithFlags glassCalculateOpacity)
    target_link_options(qv_door_bench PRIVATE -Wl,--wrap=${fn})
  endforeach()
endif()
