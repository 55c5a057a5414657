# Model hit tests: rays against spheres, boxes and display-list triangles,
# the character's nearest triangle and the projectiles' path tests.
target_sources(qv_engine PRIVATE
  src/game/modelhit.cpp
  src/game/modelhit_standins.cpp)

# Box faces, the triangle walks and the character tests on synthetic model
# files, with numpy references over random ray tables.
qv_test(qv_modelhit_test
  SOURCES tests/src/game/modelhit_test.cpp
  DEPS qv_chr qv_engine qv_core)
if(TARGET qv_modelhit_test)
  target_compile_definitions(qv_modelhit_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

# Random model blocks (through the loader's checks) with random rays.
qv_fuzz(qv_modelhit_fuzz SOURCES tests/fuzz/modelhit_fuzz.cpp DEPS qv_engine qv_core)
