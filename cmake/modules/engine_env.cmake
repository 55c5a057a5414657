# Stage world: fog environments (the stage's depth range, sky, suns, clouds,
# water and distance fog, the fog bracket of the background and the fog
# queries).
target_sources(qv_engine PRIVATE src/game/world/env.cpp)

# The tables, transitions, fog words and queries, against a numpy reference.
qv_test(qv_env_test
  SOURCES tests/src/game/world/env_test.cpp
  DEPS qv_engine qv_core
  LIBS nlohmann_json::nlohmann_json)
if(TARGET qv_env_test)
  target_compile_definitions(qv_env_test PRIVATE QV_PYTHON3="${QV_PYTHON3}" QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()

# The fog bracket on real pixels: three quads in fog on stage 0x2b under Xvfb.
qv_test(qv_env_gl_test XVFB
  SOURCES
    tests/src/game/world/env_gl_test.cpp
    tests/port/rastrel/gfx_gl_fixture.cpp
  DEPS qv_gfx qv_engine qv_core
  LIBS qv_stb nlohmann_json::nlohmann_json
  LABELS gl)
if(TARGET qv_env_gl_test)
  target_include_directories(qv_env_gl_test PRIVATE ${CMAKE_SOURCE_DIR}/port/rastrel ${CMAKE_SOURCE_DIR}/tests/port/rastrel)
  target_compile_definitions(qv_env_gl_test PRIVATE QV_PYTHON3="${QV_PYTHON3}" QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
