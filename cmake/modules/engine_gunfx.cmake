# Gun effects: tracer beams, bolt-beam ribbons, casings and laser sights,
# with stand-ins for the gun code's fire slots and casing models.
target_sources(qv_engine PRIVATE
  src/game/gunfx.cpp
  # STANDIN (weak): fire slots, the casing model and its drawing.
  src/game/gunfx_standins.cpp)

# Beams, ribbons, casings, bolt beams and laser sights through a player's camera.
qv_test(qv_gunfx_test SOURCES tests/src/game/gunfx_test.cpp DEPS qv_engine qv_core)
