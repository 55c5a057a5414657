# Engine library, models I: the animation table and its caches, model
# definitions with their promotion and node tree, model matrices, root motion
# and relations; stand-ins for the services of later subsystems they call.
target_sources(qv_engine PRIVATE
  ${CMAKE_SOURCE_DIR}/src/lib/anim.cpp
  ${CMAKE_SOURCE_DIR}/src/lib/model.cpp
  ${CMAKE_SOURCE_DIR}/src/lib/model_matrices.cpp
  ${CMAKE_SOURCE_DIR}/src/lib/model_standins.cpp
  # The mods layer's animation data hooks and the read-only data guard.
  ${CMAKE_SOURCE_DIR}/port/src/mods/modhooks_anim.cpp
  ${CMAKE_SOURCE_DIR}/port/src/mods/modhooks_rodata.cpp)

qv_test(qv_models_test
  SOURCES
    tests/src/lib/anim_test.cpp
    tests/src/lib/model_test.cpp
    tests/src/lib/model_matrices_test.cpp
  DEPS qv_engine qv_core)

# The matrix reference runs under the system python3, which has numpy.
if(NOT QV_PYTHON3)
  find_program(QV_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
  if(NOT QV_PYTHON3)
    find_program(QV_PYTHON3 NAMES python3)
  endif()
endif()
if(TARGET qv_models_test)
  target_compile_definitions(qv_models_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

qv_fuzz(qv_model_promote_fuzz SOURCES tests/fuzz/model_promote_fuzz.cpp DEPS qv_engine qv_core)
qv_fuzz(qv_anim_fuzz SOURCES tests/fuzz/anim_fuzz.cpp DEPS qv_engine qv_core)
