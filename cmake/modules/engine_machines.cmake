# Machinery and shared drawing services: autoguns, CCTV cameras and fans,
# hover props and bikes, hover cars, the chopper and the dropship,
# TV screens, tinted glass, the beam pass, radial shadows, and the alarm,
# gas and countdown with the end-of-frame housekeeping. A library of its
# own so the object, prop walk and setup tests keep their fakes of these.
qv_library(qv_machines APP
  SOURCES
    src/game/props/alarm.cpp
    src/game/props/autogun.cpp
    src/game/props/cctv.cpp
    src/game/props/chopper.cpp
    src/game/props/glass.cpp
    src/game/props/hover.cpp
    src/game/props/hovercar.cpp
    src/game/props/propobj_type.cpp
    src/game/props/projectile_create.cpp
    src/game/props/tvscreen.cpp
    # STANDIN: aim limits, hit sparks, the firing range, the HUD's numeric text and the alarm message.
    src/game/props/machines_standins.cpp
  DEPS qv_core)

# What the machines' neighbours answer in their tests: sound starts and stops, the fog and the wrapped
# object services (obj_wraps.cpp), beside the recorders of machines_fixture.cpp (hit sounds among them).
set(QV_MACHINES_WRAPS sndStart sndAdjust audioStop envApplyTransitionFrac psApplyVolPan psCreate objDamage
  objGetShotsTaken envGetObjShadeMode envGetDistFadeSettings camGetLodScaleZ camIsPosInFovAndVisibleRoom
  envIsPosInFogMaxDistance gfxAllocate modelRender func0f07063c setupGetCmdIndexByProp setupGetObjByCmdIndex
  setupGetNumCmds setupGetCmdByIndex modelTickAnimQuarterSpeed animGetTranslateAngle effectGraphResolveSparkType
  wallhitsFreeByProp shardsCreate gfxAllocateVertices gfxAllocateColours gfxAllocateMatrix bgunPlayPropHitSound
  bgunPlayBgHitSound chrDamageByMisc chrDamageByImpact func0f0341dc)

# The machines on the small object stage with the real collision.
qv_test(qv_machines_test
  SOURCES
    tests/src/game/props/alarm_test.cpp
    tests/src/game/props/autogun_test.cpp
    tests/src/game/props/cctv_test.cpp
    tests/src/game/props/chopper_test.cpp
    tests/src/game/props/projectile_create_test.cpp
    tests/src/game/props/hover_test.cpp
    tests/src/game/props/hovercar_test.cpp
    # The slide of pushed objects runs on the hover move.
    tests/src/game/props/propobj_slide_test.cpp
    tests/src/game/props/tvscreen_test.cpp
    tests/src/game/props/glass_test.cpp
    tests/fixtures/machines_fixture.cpp
    tests/fixtures/obj_wraps.cpp
    tests/fixtures/tilebuilder.cpp
  DEPS qv_machines qv_weaponobj qv_objdamage qv_propobj qv_chr qv_stagedata qv_engine qv_core)
if(TARGET qv_machines_test)
  # The beam pass's draws are recorded by its test.
  # The chopper's test records its shots; the shots' own test calls the real one (__real_projectileCreate) and
  # gives the rocket a model of its own (setupLoadModeldef leaves a model already in place).
  foreach(fn ${QV_MACHINES_WRAPS} beamRender nbombCreateStorm projectileCreate setupLoadModeldef)
    target_link_options(qv_machines_test PRIVATE -Wl,--wrap=${fn})
  endforeach()
  find_program(QV_MACHINES_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
  target_compile_definitions(qv_machines_test PRIVATE QV_PYTHON3="${QV_MACHINES_PYTHON3}"
    QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()

# Screens running random command words, image numbers, textures and time steps.
qv_fuzz(qv_tvscreen_fuzz SOURCES tests/fuzz/tvscreen_fuzz.cpp
  DEPS qv_machines qv_weaponobj qv_objdamage qv_propobj qv_chr qv_stagedata qv_engine qv_core)
if(TARGET qv_tvscreen_fuzz)
  target_include_directories(qv_tvscreen_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
  target_link_options(qv_tvscreen_fuzz PRIVATE -Wl,--wrap=nbombCreateStorm)
endif()

# Hover cars, choppers, hoverbikes and hover props from random setup values and path tables, ticked 300 frames with
# random AI operations between the ticks.
qv_fuzz(qv_vehicles_fuzz
  SOURCES tests/fuzz/vehicles_fuzz.cpp tests/fixtures/machines_fixture.cpp tests/fixtures/obj_wraps.cpp
    tests/fixtures/tilebuilder.cpp
  DEPS qv_machines qv_weaponobj qv_objdamage qv_propobj qv_chr qv_stagedata qv_engine qv_core)
if(TARGET qv_vehicles_fuzz)
  target_include_directories(qv_vehicles_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
  foreach(fn ${QV_MACHINES_WRAPS} nbombCreateStorm)
    target_link_options(qv_vehicles_fuzz PRIVATE -Wl,--wrap=${fn})
  endforeach()
endif()

# The program on the fixture stage with the real machines, under Xvfb.
qv_test(qv_machines_program_test SOURCES tests/src/game/props/machines_program_test.cpp XVFB TIMEOUT 300)
if(TARGET qv_machines_program_test)
  add_dependencies(qv_machines_program_test QorvaneVell qv_romfixture_tool)
endif()

# Hover props and a hoverbike floating over the floor and a ramp of the fixture stage, captured under Xvfb.
qv_test(qv_hover_program_test SOURCES tests/src/game/props/hover_program_test.cpp XVFB TIMEOUT 300)
if(TARGET qv_hover_program_test)
  add_dependencies(qv_hover_program_test QorvaneVell qv_romfixture_tool)
endif()

# 20 autoguns and 20 cameras tracking a moving player with real sight tests, and 100 monitors drawn.
qv_bench(qv_machines_bench SOURCES bench/machines_bench.cpp tests/fixtures/machines_fixture.cpp
  tests/fixtures/obj_wraps.cpp tests/fixtures/tilebuilder.cpp
  DEPS qv_machines qv_weaponobj qv_objdamage qv_propobj qv_chr qv_stagedata qv_engine qv_core)
if(TARGET qv_machines_bench)
  foreach(fn ${QV_MACHINES_WRAPS} nbombCreateStorm)
    target_link_options(qv_machines_bench PRIVATE -Wl,--wrap=${fn})
  endforeach()
endif()
