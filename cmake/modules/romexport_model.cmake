# Mesh archives: every drawable model file as OBJ, MTL and its node, part,
# face and render-command tables in a typed archive ("meshes/<id>.qvmesh").
# Part of the exporters' library; the model converter and validator live in
# the ROM import (port/src/preprocess/filemodel*.cpp).
target_sources(qv_romexport PRIVATE
  ${CMAKE_SOURCE_DIR}/port/src/romimport/romextract_qvmesh.cpp
  ${CMAKE_SOURCE_DIR}/port/src/romimport/romextract_qvmesh_obj.cpp
  # STANDIN: the skeleton symbols of the mod asset compiler.
  ${CMAKE_SOURCE_DIR}/port/src/romimport/romextract_qvmesh_weak.cpp)

if(NOT QV_PYTHON3)
  find_program(QV_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
endif()

qv_test(qv_romexport_model_test
  SOURCES
    tests/port/src/preprocess/filemodel_test.cpp
    tests/port/src/romimport/romextract_qvmesh_test.cpp
  DEPS qv_romexport qv_romimport qv_stagedata qv_scenario qv_assets qv_audio qv_core qv_engine
  LIBS qv_romfixture nlohmann_json::nlohmann_json ZLIB::ZLIB)
if(TARGET qv_romexport_model_test)
  target_include_directories(qv_romexport_model_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src ${CMAKE_SOURCE_DIR}/port/src)
  target_compile_definitions(qv_romexport_model_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

# The converter on several threads at once (the boot pool's exporters).
qv_test(qv_preprocess_thread_test
  SOURCES tests/port/src/preprocess/filemodel_thread_test.cpp
  DEPS qv_romexport qv_romimport qv_stagedata qv_scenario qv_assets qv_audio qv_core qv_engine
  LIBS qv_romfixture nlohmann_json::nlohmann_json ZLIB::ZLIB
  LABELS tsan)
if(TARGET qv_preprocess_thread_test)
  target_include_directories(qv_preprocess_thread_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src ${CMAKE_SOURCE_DIR}/port/src)
endif()

# Model files from outside: the converter with the validator, and the OBJ
# conversion of every model that passes.
set(_qv_model_fuzz convert obj)
foreach(i RANGE 1)
  list(GET _qv_model_fuzz ${i} kind)
  qv_fuzz(qv_model_${kind}_fuzz SOURCES tests/fuzz/model_fuzz.cpp
    DEPS qv_romexport qv_romimport qv_stagedata qv_scenario qv_assets qv_audio qv_core qv_engine)
  if(TARGET qv_model_${kind}_fuzz)
    target_compile_definitions(qv_model_${kind}_fuzz PRIVATE QV_MODEL_FUZZ=${i})
    target_include_directories(qv_model_${kind}_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
    target_link_libraries(qv_model_${kind}_fuzz PRIVATE qv_romfixture)
  endif()
endforeach()

# The program itself on a fixture image with a model at every file number.
qv_test(qv_romextract_mesh_program_test
  SOURCES tests/port/src/romimport/romextract_qvmesh_program_test.cpp
  LIBS qv_romfixture ZLIB::ZLIB
  TIMEOUT 1800)
if(TARGET qv_romextract_mesh_program_test)
  target_include_directories(qv_romextract_mesh_program_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src
    ${CMAKE_SOURCE_DIR}/port/include ${CMAKE_SOURCE_DIR}/src/include)
  target_compile_definitions(qv_romextract_mesh_program_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
  add_dependencies(qv_romextract_mesh_program_test QorvaneVell)
endif()

# The program's typed archives against their sidecars: damaged ones quarantined and written again, an older
# exporter format written again for that exporter alone.
qv_test(qv_romextract_qv_cache_program_test
  SOURCES tests/port/src/romimport/romextract_qv_cache_program_test.cpp
  LIBS qv_romfixture ZLIB::ZLIB
  TIMEOUT 900)
if(TARGET qv_romextract_qv_cache_program_test)
  target_include_directories(qv_romextract_qv_cache_program_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src
    ${CMAKE_SOURCE_DIR}/port/include ${CMAKE_SOURCE_DIR}/src/include)
  add_dependencies(qv_romextract_qv_cache_program_test QorvaneVell)
endif()

# First-start export of a full-size model set against the single-pass limit
# of the same archives (each member deflated, hashed, written once).
qv_bench(qv_qvmesh_bench SOURCES bench/qvmesh_bench.cpp
  DEPS qv_romexport qv_romimport qv_stagedata qv_scenario qv_assets qv_audio qv_core qv_engine)
if(TARGET qv_qvmesh_bench)
  target_include_directories(qv_qvmesh_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
  target_link_libraries(qv_qvmesh_bench PRIVATE qv_romfixture ZLIB::ZLIB OpenSSL::Crypto)
endif()
