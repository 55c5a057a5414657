# The stage scene of a scenario archive: "scene.glb" (every room's visible
# geometry through its display lists, materials from the stage texture
# command, textures embedded as PNG through the texture decoder for export
# of qv_romexport) and "portals.json", from the raw background file.
# A library of its own: it needs the texture decoder (qv_romexport), which
# the other package builders' tests do not link. Link it with qv_stagepkg,
# qv_romexport and qv_romimport.
qv_library(qv_stagescene APP
  SOURCES
    port/src/romimport/romextract_qvscene.cpp
    port/src/romimport/romextract_qvscene_glb.cpp)

# The writer on hand-made scenes and the export on background files from
# the test's builder, checked by a python3 GLB reader and assimp.
qv_test(qv_qvscene_test
  SOURCES
    tests/port/src/romimport/romextract_qvscene_glb_test.cpp
    tests/port/src/romimport/romextract_qvscene_test.cpp
  DEPS qv_stagescene qv_stagepkg qv_scenario_setup qv_scenario qv_romexport qv_romimport qv_stagedata qv_assets qv_audio qv_core qv_engine
  LIBS qv_romfixture ZLIB::ZLIB nlohmann_json::nlohmann_json)
if(TARGET qv_qvscene_test)
  target_include_directories(qv_qvscene_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures ${CMAKE_SOURCE_DIR}/port/src
    ${CMAKE_SOURCE_DIR}/tests/port/src)
  target_compile_definitions(qv_qvscene_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

# Primary loading with the visual and portal exports on arbitrary background files.
qv_fuzz(qv_qvscene_fuzz SOURCES tests/fuzz/qvscene_fuzz.cpp
  DEPS qv_stagescene qv_stagepkg qv_scenario_setup qv_scenario qv_romexport qv_romimport qv_stagedata qv_assets qv_audio qv_core qv_engine)
if(TARGET qv_qvscene_fuzz)
  target_include_directories(qv_qvscene_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures ${CMAKE_SOURCE_DIR}/port/src)
  target_link_libraries(qv_qvscene_fuzz PRIVATE qv_romfixture)
endif()
