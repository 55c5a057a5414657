# Sky and water, suns with their visibility probes, lens and teleport
# flares, overexposure and the star field of each view.
target_sources(qv_engine PRIVATE
  src/game/world/sky.cpp
  src/game/world/sky_flare.cpp
  src/game/world/stars.cpp)

# Through a real camera, with the python star field (tests/fixtures/stars_ref.py).
qv_test(qv_sky_test
  SOURCES
    tests/src/game/world/sky_test.cpp
    tests/src/game/world/sky_flare_test.cpp
    tests/src/game/world/stars_test.cpp
  DEPS qv_engine qv_core)
if(TARGET qv_sky_test)
  target_compile_definitions(qv_sky_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
  # The probes' line of sight is answered by the test, not traced.
  target_link_options(qv_sky_test PRIVATE -Wl,--wrap=shotTestLos)
endif()

qv_bench(qv_sky_bench SOURCES bench/sky_bench.cpp DEPS qv_engine qv_core)
if(TARGET qv_sky_bench)
  target_include_directories(qv_sky_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
  target_link_options(qv_sky_bench PRIVATE -Wl,--wrap=shotTestLos)
endif()

qv_fuzz(qv_sky_fuzz SOURCES tests/fuzz/sky_fuzz.cpp DEPS qv_engine qv_core)
if(TARGET qv_sky_fuzz)
  target_include_directories(qv_sky_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
  target_link_options(qv_sky_fuzz PRIVATE -Wl,--wrap=shotTestLos)
endif()

# The program on a night stage (the fixture stage's package served as stage 0x22).
qv_test(qv_sky_program_test SOURCES tests/src/game/world/sky_program_test.cpp XVFB TIMEOUT 600)
if(TARGET qv_sky_program_test)
  add_dependencies(qv_sky_program_test QorvaneVell qv_romfixture_tool)
  # The captured stars against the python field and the numpy camera.
  target_compile_definitions(qv_sky_program_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

# The sky's commands on real pixels through the renderer under Xvfb.
qv_test(qv_sky_gl_test XVFB
  SOURCES
    tests/src/game/world/sky_gl_test.cpp
    tests/port/rastrel/gfx_gl_fixture.cpp
  DEPS qv_gfx qv_engine qv_core
  LIBS qv_stb
  TIMEOUT 240)
if(TARGET qv_sky_gl_test)
  target_include_directories(qv_sky_gl_test PRIVATE
    ${CMAKE_SOURCE_DIR}/port/rastrel ${CMAKE_SOURCE_DIR}/tests/port/rastrel)
endif()
