# Stage setup II: model definitions of setup objects, loaded with the model
# loader (so beside it in qv_stagedata; executables without the loader keep
# the engine's weak stand-in), and their tests. Read after
# engine_stagedata2.cmake, which makes qv_stagedata.
target_sources(qv_stagedata PRIVATE ${CMAKE_SOURCE_DIR}/src/game/stage/setup_modeldef.cpp)

qv_test(qv_setup_modeldef_test
  SOURCES tests/src/game/stage/setup_modeldef_test.cpp
  DEPS qv_stagedata qv_romimport qv_assets qv_audio qv_engine qv_core
  LIBS qv_romfixture nlohmann_json::nlohmann_json ZLIB::ZLIB)
