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
