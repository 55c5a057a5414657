# The mod asset compiler: the parsed mesh record with the OBJ, glTF and GLB
# readers and the material sidecar, the readable cache of external sources,
# the collision-mesh builder, the model builder (flat and from hierarchy
# sidecars) with the skeleton symbols and the render audit; the glTF
# animation reader and the animation clip builder.
qv_library(qv_modasset APP
  SOURCES
    port/src/mods/modasset_obj.cpp
    port/src/mods/modasset_gltf.cpp
    port/src/mods/modasset_compiler_cache.cpp
    port/src/mods/modasset_colmesh.cpp
    port/src/mods/modasset_mtl.cpp
    port/src/mods/modasset_modeldef.cpp
    port/src/mods/modasset_hierarchy.cpp
    port/src/mods/modasset_anim.cpp
    port/src/mods/modasset_animclip.cpp
  DEPS OpenSSL::Crypto)

qv_test(qv_modasset_test
  SOURCES
    tests/port/src/mods/modasset_obj_test.cpp
    tests/port/src/mods/modasset_gltf_test.cpp
    tests/port/src/mods/modasset_compiler_test.cpp
    tests/port/src/mods/modasset_anim_test.cpp
    tests/port/src/mods/modasset_mtl_test.cpp
    tests/fixtures/objmesh.cpp
  DEPS qv_modasset qv_core qv_engine)
if(TARGET qv_modasset_test)
  target_include_directories(qv_modasset_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src)
  target_compile_definitions(qv_modasset_test PRIVATE QV_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    QV_PYTHON3="${QV_PYTHON3}")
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

# A mesh archive's translucent material drawn by the OpenGL renderer into a real window (Xvfb, Mesa).
qv_test(qv_modasset_modeldef_gl_test XVFB
  SOURCES
    tests/port/src/mods/modasset_modeldef_gl_test.cpp
    tests/port/rastrel/gfx_gl_fixture.cpp
    tests/fixtures/zip_fixture.cpp
  DEPS qv_modasset qv_romexport qv_romimport qv_stagedata qv_scenario qv_assets qv_audio qv_core qv_engine qv_gfx
  LIBS qv_stb ZLIB::ZLIB
  TIMEOUT 240)
if(TARGET qv_modasset_modeldef_gl_test)
  target_include_directories(qv_modasset_modeldef_gl_test PRIVATE ${CMAKE_SOURCE_DIR}/port/rastrel
    ${CMAKE_SOURCE_DIR}/tests/port/rastrel ${CMAKE_SOURCE_DIR}/port/src)
endif()

qv_fuzz(qv_modasset_fuzz SOURCES tests/fuzz/modasset_fuzz.cpp DEPS qv_modasset qv_core qv_engine)

# The hierarchy sidecars' readers and the display lists of render streams.
qv_fuzz(qv_modasset_sidecar_fuzz SOURCES tests/fuzz/modasset_sidecar_fuzz.cpp DEPS qv_modasset qv_core qv_engine)
if(TARGET qv_modasset_sidecar_fuzz)
  target_include_directories(qv_modasset_sidecar_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
endif()

qv_bench(qv_modasset_bench SOURCES bench/modasset_bench.cpp DEPS qv_modasset qv_core qv_engine)

# The program with an animation component: its clip through the catalog probe and the cache.
qv_test(qv_modasset_anim_program_test
  SOURCES tests/port/src/mods/modasset_anim_program_test.cpp tests/fixtures/zip_fixture.cpp
  LIBS ZLIB::ZLIB
  TIMEOUT 600)
if(TARGET qv_modasset_anim_program_test)
  target_include_directories(qv_modasset_anim_program_test PRIVATE ${CMAKE_SOURCE_DIR}/port/include)
  target_compile_definitions(qv_modasset_anim_program_test PRIVATE QV_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    QV_PYTHON3="${QV_PYTHON3}")
  add_dependencies(qv_modasset_anim_program_test QorvaneVell)
endif()

# The animation readers with the clip payload, and the material sidecar applier.
qv_fuzz(qv_modasset_anim_fuzz SOURCES tests/fuzz/modasset_anim_fuzz.cpp DEPS qv_modasset qv_core qv_engine)

# The fixture ROM's character animations through the exporter and back through the clip builder.
qv_test(qv_modasset_anim_roundtrip_test
  SOURCES tests/port/src/mods/modasset_anim_roundtrip_test.cpp
  DEPS qv_modasset qv_romexport qv_romimport qv_stagedata qv_scenario qv_assets qv_audio qv_core qv_engine
  LIBS qv_romfixture nlohmann_json::nlohmann_json ZLIB::ZLIB)
if(TARGET qv_modasset_anim_roundtrip_test)
  target_include_directories(qv_modasset_anim_roundtrip_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src
    ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/tests/port/src/romimport ${CMAKE_SOURCE_DIR}/tests/fixtures)
  target_compile_definitions(qv_modasset_anim_roundtrip_test PRIVATE QV_PYTHON3="${QV_PYTHON3}"
    QV_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
endif()

qv_bench(qv_modasset_anim_bench SOURCES bench/modasset_anim_bench.cpp DEPS qv_modasset qv_core qv_engine)

# Generated models from a textured OBJ and a GLB beside Assimp importing the same files.
find_package(assimp CONFIG QUIET)
if(assimp_FOUND)
  qv_bench(qv_modasset_model_bench SOURCES bench/modasset_model_bench.cpp DEPS qv_modasset qv_core qv_engine)
  if(TARGET qv_modasset_model_bench)
    target_link_libraries(qv_modasset_model_bench PRIVATE assimp::assimp)
  endif()
endif()
