# Objects: records, initialisation and freeing, collision geometry and pad
# placement, the object ticks with regeneration, drawing and shading. A
# library of its own so the prop walks' and stage setup's tests keep their
# recording fakes of these calls.
qv_library(qv_propobj APP
  SOURCES
    src/game/propobj.cpp
    src/game/propobj_geo.cpp
    src/game/propobj_tick.cpp
    src/game/propobj_render.cpp
    # STANDIN: what objects call of proximity triggers, portals, inventories, wall hits and smoke.
    src/game/propobj_standins.cpp
  DEPS qv_core)

qv_test(qv_propobj_test
  SOURCES
    tests/src/game/propobj_geo_test.cpp
    tests/fixtures/tilebuilder.cpp
  DEPS qv_propobj qv_chr qv_stagedata qv_engine qv_core)
if(TARGET qv_propobj_test)
  find_program(QV_PROPOBJ_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
  target_compile_definitions(qv_propobj_test PRIVATE QV_PYTHON3="${QV_PROPOBJ_PYTHON3}" QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
