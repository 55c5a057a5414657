# Sky and water, suns with their visibility probes, lens and teleport
# flares, overexposure and the star field of each view.
target_sources(qv_engine PRIVATE
  src/game/sky.cpp
  src/game/sky_flare.cpp
  src/game/stars.cpp)

# Through a real camera, with the python star field (tests/fixtures/stars_ref.py).
qv_test(qv_sky_test
  SOURCES
    tests/src/game/sky_test.cpp
    tests/src/game/sky_flare_test.cpp
    tests/src/game/stars_test.cpp
  DEPS qv_engine qv_core)
if(TARGET qv_sky_test)
  target_compile_definitions(qv_sky_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
  # The probes' line of sight is answered by the test, not traced.
  target_link_options(qv_sky_test PRIVATE -Wl,--wrap=shotTestLos)
endif()

qv_bench(qv_sky_bench SOURCES bench/sky_bench.cpp DEPS qv_engine qv_core)
if(TARGET qv_sky_bench)
  target_link_options(qv_sky_bench PRIVATE -Wl,--wrap=shotTestLos)
endif()

qv_fuzz(qv_sky_fuzz SOURCES tests/fuzz/sky_fuzz.cpp DEPS qv_engine qv_core)
if(TARGET qv_sky_fuzz)
  target_include_directories(qv_sky_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
  target_link_options(qv_sky_fuzz PRIVATE -Wl,--wrap=shotTestLos)
endif()
