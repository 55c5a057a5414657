# Triangle-mesh collision: triangle lists, the stage's world mesh with its
# grid, ray casts and the floor query, and prop meshes cut from model
# display lists.
target_sources(qv_engine PRIVATE
  src/lib/mesh.cpp
  src/lib/mesh_world.cpp
  src/lib/mesh_prop.cpp)

qv_test(qv_mesh_test
  SOURCES
    tests/src/lib/mesh_test.cpp
    tests/src/lib/mesh_world_test.cpp
    tests/src/lib/mesh_prop_test.cpp
    tests/fixtures/tilebuilder.cpp
    tests/fixtures/objmesh.cpp
  DEPS qv_engine qv_core)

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
