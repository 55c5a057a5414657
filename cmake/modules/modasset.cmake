# The mod asset compiler: the parsed mesh record with the OBJ, glTF and GLB
# readers, the readable cache of external sources and the collision-mesh
# builder; the animation summary reader's least form.
qv_library(qv_modasset APP
  SOURCES
    port/src/modasset_obj.cpp
    port/src/modasset_gltf.cpp
    port/src/modasset_compiler_cache.cpp
    port/src/modasset_colmesh.cpp
    port/src/modasset_standins.cpp
  DEPS OpenSSL::Crypto)

qv_test(qv_modasset_test
  SOURCES
    tests/port/src/modasset_obj_test.cpp
    tests/port/src/modasset_gltf_test.cpp
    tests/port/src/modasset_compiler_test.cpp
    tests/fixtures/objmesh.cpp
  DEPS qv_modasset qv_core qv_engine)
if(TARGET qv_modasset_test)
  target_include_directories(qv_modasset_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src)
  target_compile_definitions(qv_modasset_test PRIVATE QV_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
endif()

qv_fuzz(qv_modasset_fuzz SOURCES tests/fuzz/modasset_fuzz.cpp DEPS qv_modasset qv_core qv_engine)

qv_bench(qv_modasset_bench SOURCES bench/modasset_bench.cpp DEPS qv_modasset qv_core qv_engine)
