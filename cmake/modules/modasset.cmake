# The mod asset compiler: the parsed mesh record with the OBJ, glTF and GLB
# readers and the material sidecar, the readable cache of external sources,
# the collision-mesh builder, the model builder (flat and from hierarchy
# sidecars) with the skeleton symbols and the render audit; the animation
# summary reader's least form.
qv_library(qv_modasset APP
  SOURCES
    port/src/mods/modasset_obj.cpp
    port/src/mods/modasset_gltf.cpp
    port/src/mods/modasset_compiler_cache.cpp
    port/src/mods/modasset_colmesh.cpp
    port/src/mods/modasset_mtl.cpp
    port/src/mods/modasset_modeldef.cpp
    port/src/mods/modasset_hierarchy.cpp
    port/src/mods/modasset_standins.cpp
  DEPS OpenSSL::Crypto)

qv_test(qv_modasset_test
  SOURCES
    tests/port/src/mods/modasset_obj_test.cpp
    tests/port/src/mods/modasset_gltf_test.cpp
    tests/port/src/mods/modasset_compiler_test.cpp
    tests/fixtures/objmesh.cpp
  DEPS qv_modasset qv_core qv_engine)
if(TARGET qv_modasset_test)
  target_include_directories(qv_modasset_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src)
  target_compile_definitions(qv_modasset_test PRIVATE QV_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
endif()

# The model builder over mesh archives the ROM importer writes, compared
# with the console model's own loader, and over plain and hostile sources.
qv_test(qv_modasset_modeldef_test
  SOURCES
    tests/port/src/mods/modasset_modeldef_test.cpp
    tests/fixtures/zip_fixture.cpp
  DEPS qv_modasset qv_romexport qv_romimport qv_stagedata qv_scenario qv_assets qv_audio qv_core qv_engine
  LIBS qv_romfixture ZLIB::ZLIB)
if(TARGET qv_modasset_modeldef_test)
  target_include_directories(qv_modasset_modeldef_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src
    ${CMAKE_SOURCE_DIR}/port/src)
  target_compile_definitions(qv_modasset_modeldef_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

qv_fuzz(qv_modasset_fuzz SOURCES tests/fuzz/modasset_fuzz.cpp DEPS qv_modasset qv_core qv_engine)

# The hierarchy sidecars' readers and the display lists of render streams.
qv_fuzz(qv_modasset_sidecar_fuzz SOURCES tests/fuzz/modasset_sidecar_fuzz.cpp DEPS qv_modasset qv_core qv_engine)
if(TARGET qv_modasset_sidecar_fuzz)
  target_include_directories(qv_modasset_sidecar_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
endif()

qv_bench(qv_modasset_bench SOURCES bench/modasset_bench.cpp DEPS qv_modasset qv_core qv_engine)
