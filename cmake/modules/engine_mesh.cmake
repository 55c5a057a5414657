# Triangle-mesh collision: triangle lists, the stage's world mesh with its
# grid, ray casts and the floor query, prop meshes cut from model display
# lists, and the capsule sweeps and vertical probes built on them; with the
# least forms of the player and character room lookups they call.
target_sources(qv_engine PRIVATE
  src/lib/mesh.cpp
  src/lib/mesh_world.cpp
  src/lib/mesh_prop.cpp
  src/lib/capsule.cpp
  src/game/player/bmove.cpp
  src/game/chr/chr_rooms.cpp)

qv_test(qv_mesh_test
  SOURCES
    tests/src/lib/mesh_test.cpp
    tests/src/lib/mesh_world_test.cpp
    tests/src/lib/mesh_prop_test.cpp
    tests/src/lib/capsule_test.cpp
    tests/fixtures/tilebuilder.cpp
    tests/fixtures/objmesh.cpp
  DEPS qv_modasset qv_engine qv_core)

# The ray-cast reference runs under the system python3, which has numpy.
if(NOT QV_PYTHON3)
  find_program(QV_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
  if(NOT QV_PYTHON3)
    find_program(QV_PYTHON3 NAMES python3)
  endif()
endif()
if(TARGET qv_mesh_test)
  target_compile_definitions(qv_mesh_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

qv_fuzz(qv_mesh_fuzz SOURCES tests/fuzz/mesh_fuzz.cpp tests/fixtures/tilebuilder.cpp DEPS qv_engine qv_core)
if(TARGET qv_mesh_fuzz)
  target_include_directories(qv_mesh_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()

qv_bench(qv_mesh_bench SOURCES bench/mesh_bench.cpp DEPS qv_engine qv_core)
if(TARGET qv_mesh_bench)
  # The benchmark turns the world cast's grid off for its reference.
  target_include_directories(qv_mesh_bench PRIVATE ${CMAKE_SOURCE_DIR}/src/lib)
endif()
