# Gun effects: tracer beams, bolt-beam ribbons, casings and laser sights,
# with stand-ins for the gun code's fire slots and casing models.
target_sources(qv_engine PRIVATE
  src/game/world/gunfx.cpp
  # STANDIN (weak): fire slots and the casing model.
  src/game/world/gunfx_standins.cpp)

# Beams, ribbons, casings, bolt beams and laser sights through a player's camera.
qv_test(qv_gunfx_test SOURCES tests/src/game/world/gunfx_test.cpp DEPS qv_engine qv_core)

# The effects on real pixels from the fixture stage's camera: the renderer in an SDL2 window under Xvfb,
# checked against the numpy reference of their screen shapes.
qv_test(qv_gunfx_gl_test XVFB
  SOURCES
    tests/src/game/world/gunfx_gl_test.cpp
    tests/port/rastrel/gfx_gl_fixture.cpp
    tests/fixtures/stage_world.cpp
  DEPS qv_gfx qv_engine qv_core
  LIBS qv_stb nlohmann_json::nlohmann_json
  LABELS gl
  TIMEOUT 240)
if(TARGET qv_gunfx_gl_test)
  target_include_directories(qv_gunfx_gl_test PRIVATE
    ${CMAKE_SOURCE_DIR}/port/rastrel ${CMAKE_SOURCE_DIR}/tests/port/rastrel ${CMAKE_SOURCE_DIR}/tests/fixtures)
  target_compile_definitions(qv_gunfx_gl_test PRIVATE QV_PYTHON3="${QV_PYTHON3}" QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
