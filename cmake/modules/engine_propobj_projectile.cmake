# Moving objects: the projectile and embedment pools, the flight with its
# bounces and the turn to rest, and the two collision steps; stand-ins for
# the weapon objects' graph lookups, the fly-by-wire rocket and the slide.
target_sources(qv_propobj PRIVATE
  src/game/projectile.cpp
  src/game/projectile_tick.cpp
  src/game/projectile_step.cpp
  src/game/objdrop.cpp
  src/game/projectile_standins.cpp)

# Flights on the object stage with the real collision, checked against numpy.
qv_test(qv_projectile_test
  SOURCES
    tests/src/game/projectile_test.cpp
    tests/fixtures/obj_wraps.cpp
    tests/fixtures/tilebuilder.cpp
  DEPS qv_propobj qv_chr qv_stagedata qv_engine qv_core)
if(TARGET qv_projectile_test)
  # The room triangles and gunfire on glass are answered by the test.
  foreach(fn ${QV_PROPOBJ_WRAPS} bgTestHitInRoom objTakeGunfire)
    target_link_options(qv_projectile_test PRIVATE -Wl,--wrap=${fn})
  endforeach()
endif()
