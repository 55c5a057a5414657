# Mesh archives: every drawable model file as OBJ, MTL and its node, part,
# face and render-command tables in a typed archive ("meshes/<id>.qvmesh").
# Part of the exporters' library; the model converter and validator live in
# the ROM import (port/src/preprocess/filemodel*.cpp).
target_sources(qv_romexport PRIVATE
  ${CMAKE_SOURCE_DIR}/port/src/romextract_qvmesh.cpp
  ${CMAKE_SOURCE_DIR}/port/src/romextract_qvmesh_obj.cpp
  # STANDIN: the skeleton symbols of the mod asset compiler.
  ${CMAKE_SOURCE_DIR}/port/src/romextract_qvmesh_weak.cpp)

if(NOT QV_PYTHON3)
  find_program(QV_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
endif()

qv_test(qv_romexport_model_test
  SOURCES
    tests/port/src/preprocess/filemodel_test.cpp
    tests/port/src/romextract_qvmesh_test.cpp
  DEPS qv_romexport qv_romimport qv_stagedata qv_scenario qv_assets qv_audio qv_core qv_engine
  LIBS qv_romfixture nlohmann_json::nlohmann_json ZLIB::ZLIB)
if(TARGET qv_romexport_model_test)
  target_include_directories(qv_romexport_model_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src ${CMAKE_SOURCE_DIR}/port/src)
  target_compile_definitions(qv_romexport_model_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()
