# Stage data: model definition loading with the display-list rewrite, the
# per-stage model and animation pools, and pads and cover.
#
# The model loader is a library of its own: the catalog's tests link the
# engine with a fake loader of theirs, and the program links every library.
qv_library(qv_stagedata APP SOURCES src/game/stage/modeldef.cpp DEPS qv_core)
target_sources(qv_engine PRIVATE
  ${CMAKE_SOURCE_DIR}/src/game/stage/modelmgr.cpp
  ${CMAKE_SOURCE_DIR}/src/game/stage/pad.cpp
  # STANDIN: the stage's model loader the projectile loading calls.
  ${CMAKE_SOURCE_DIR}/src/game/stage/modelmgr_standins.cpp)

qv_test(qv_stagedata2_test
  SOURCES
    tests/src/game/stage/modeldef_test.cpp
    tests/src/game/stage/modelmgr_test.cpp
    tests/src/game/stage/pad_test.cpp
    tests/fixtures/zip_fixture.cpp
  DEPS qv_stagedata qv_romimport qv_assets qv_audio qv_engine qv_core
  LIBS qv_romfixture nlohmann_json::nlohmann_json ZLIB::ZLIB)
if(TARGET qv_stagedata2_test)
  target_compile_definitions(qv_stagedata2_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

qv_fuzz(qv_pad_fuzz SOURCES tests/fuzz/pad_fuzz.cpp DEPS qv_engine qv_core)
qv_fuzz(qv_modeldef_fuzz SOURCES tests/fuzz/modeldef_fuzz.cpp DEPS qv_stagedata qv_engine qv_core)

# A loaded model definition drawn into a real window (Xvfb, Mesa) and read back.
qv_test(qv_stagedata2_gl_test XVFB
  SOURCES
    tests/src/game/stage/modeldef_gl_test.cpp
    tests/port/rastrel/gfx_gl_fixture.cpp
    tests/fixtures/zip_fixture.cpp
  DEPS qv_stagedata qv_romimport qv_assets qv_audio qv_engine qv_core qv_gfx
  LIBS qv_romfixture qv_stb nlohmann_json::nlohmann_json ZLIB::ZLIB
  TIMEOUT 240)
if(TARGET qv_stagedata2_gl_test)
  target_include_directories(qv_stagedata2_gl_test PRIVATE
    ${CMAKE_SOURCE_DIR}/port/rastrel ${CMAKE_SOURCE_DIR}/tests/port/rastrel)
endif()
