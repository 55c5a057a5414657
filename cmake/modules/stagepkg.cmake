# Stage files: the setup, pads and tiles converters (in qv_romimport) against
# console-format builders, read back through the stage loader's records.
qv_test(qv_stagefiles_test
  SOURCES tests/port/src/preprocess/stagefiles_test.cpp
  DEPS qv_romimport qv_core qv_engine
  LIBS qv_romfixture)
if(TARGET qv_stagefiles_test)
  target_include_directories(qv_stagefiles_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()

# One fuzz target per converter (the load type selects it).
foreach(kind setup:4 pads:5 tiles:2)
  string(REPLACE ":" ";" _kv ${kind})
  list(GET _kv 0 _name)
  list(GET _kv 1 _type)
  qv_fuzz(qv_stagefiles_${_name}_fuzz SOURCES tests/fuzz/stagefiles_fuzz.cpp DEPS qv_romimport qv_core qv_engine)
  if(TARGET qv_stagefiles_${_name}_fuzz)
    target_compile_definitions(qv_stagefiles_${_name}_fuzz PRIVATE QV_STAGE_FUZZ=${_type})
    target_include_directories(qv_stagefiles_${_name}_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures
      ${CMAKE_SOURCE_DIR}/port/src)
    target_link_libraries(qv_stagefiles_${_name}_fuzz PRIVATE qv_romfixture)
  endif()
endforeach()

# Stage package members built from converted stage files: objects.json,
# objectives.json and setup.fields.json in one walk of the setup, its paths
# and intro spawns and its AI lists, pads, volumes and the navigation tables
# from the pads,
# and collision.obj from the tiles. The kind table is the
# scenario compiler's (qv_scenario_setup), which reads the members back.
qv_library(qv_stagepkg APP
  SOURCES
    port/src/romimport/romextract_qvarena_setup.cpp
    port/src/romimport/romextract_qvarena_fields.cpp
    port/src/romimport/romextract_qvarena_tiles.cpp
    port/src/romimport/romextract_qvarena_pads.cpp
    port/src/romimport/romextract_qvarena_ailists.cpp
    port/src/romimport/romextract_qvarena_sources.cpp
    port/src/romimport/romextract_qvarena_graph.cpp)

qv_test(qv_stagepkg_test
  SOURCES
    tests/port/src/romimport/romextract_qvarena_test.cpp
    tests/port/src/catalog/catalog_svc_fake.cpp
  DEPS qv_stagepkg qv_scenario_setup qv_scenario qv_romimport qv_core qv_engine
  LIBS qv_romfixture nlohmann_json::nlohmann_json)
if(TARGET qv_stagepkg_test)
  target_include_directories(qv_stagepkg_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures ${CMAKE_SOURCE_DIR}/port/src
    ${CMAKE_SOURCE_DIR}/tests/port/src)
endif()

# The package builders on arbitrary converted files.
foreach(kind setup:10 collision:11 pads:12)
  string(REPLACE ":" ";" _kv ${kind})
  list(GET _kv 0 _name)
  list(GET _kv 1 _mode)
  qv_fuzz(qv_stagepkg_${_name}_fuzz SOURCES tests/fuzz/stagefiles_fuzz.cpp
    DEPS qv_stagepkg qv_scenario_setup qv_scenario qv_romimport qv_core qv_engine)
  if(TARGET qv_stagepkg_${_name}_fuzz)
    target_compile_definitions(qv_stagepkg_${_name}_fuzz PRIVATE QV_STAGE_FUZZ=${_mode})
    target_include_directories(qv_stagepkg_${_name}_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures
      ${CMAKE_SOURCE_DIR}/port/src)
    target_link_libraries(qv_stagepkg_${_name}_fuzz PRIVATE qv_romfixture)
  endif()
endforeach()

# The builders over a full-size stage beside nlohmann-json dumping the same rows.
qv_bench(qv_stagepkg_bench SOURCES bench/stagepkg_bench.cpp
  DEPS qv_stagepkg qv_scenario_setup qv_scenario qv_romimport qv_core qv_engine)
if(TARGET qv_stagepkg_bench)
  target_include_directories(qv_stagepkg_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
  target_link_libraries(qv_stagepkg_bench PRIVATE qv_romfixture nlohmann_json::nlohmann_json)
endif()
