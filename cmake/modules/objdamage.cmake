# Object damage and destruction: the damage entry and counter, destruction per
# type, prop explosions, glass, deformation, debris, linked scenery and
# padlocks. A library of its own so the tests of the prop walks, objects and
# shots keep their stand-ins and recording fakes of these calls.
qv_library(qv_objdamage APP
  SOURCES
    src/game/objdamage.cpp
    src/game/objdamage_deform.cpp
    # STANDIN: falling, bouncing, gas, TV screens, hover-car paths and the damage message.
    src/game/objdamage_standins.cpp
  DEPS qv_core)
