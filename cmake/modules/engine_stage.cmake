# Stage lifecycle: the file table, the stage table, display-list memory and
# command replacement, text banks, the solo game file, the character slots, background
# characters, tiles, debug switches and difficulty modifiers.
target_sources(qv_engine PRIVATE
  ${CMAKE_SOURCE_DIR}/src/game/stage/file.cpp
  ${CMAKE_SOURCE_DIR}/src/game/stage/stagetable.cpp
  ${CMAKE_SOURCE_DIR}/src/game/stage/gfxreplace.cpp
  ${CMAKE_SOURCE_DIR}/src/game/stage/gamefile.cpp
  ${CMAKE_SOURCE_DIR}/src/game/stage/lang.cpp
  ${CMAKE_SOURCE_DIR}/src/game/stage/chrmgr.cpp
  ${CMAKE_SOURCE_DIR}/src/game/stage/debug.cpp
  # STANDIN: the live settings and front-end records the game file reads and
  # writes, and what the character slots call of the character and prop code.
  ${CMAKE_SOURCE_DIR}/src/game/stage/gamefile_standins.cpp
  ${CMAKE_SOURCE_DIR}/src/game/stage/stagesvc_standins.cpp)

find_program(QV_STAGE_PYTHON3 NAMES python3)

qv_test(qv_stage_test
  SOURCES
    tests/src/game/stage/file_test.cpp
    tests/src/game/stage/stagetable_test.cpp
    tests/src/game/stage/gfx_test.cpp
    tests/src/game/stage/gamefile_test.cpp
    tests/src/game/stage/stagesvc_test.cpp
    tests/src/game/stage/lang_test.cpp
    tests/fixtures/tilebuilder.cpp
  DEPS qv_romimport qv_assets qv_audio qv_engine qv_core
  LIBS qv_romfixture ZLIB::ZLIB)
if(TARGET qv_stage_test)
  target_include_directories(qv_stage_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src)
  target_compile_definitions(qv_stage_test PRIVATE QV_PYTHON3="${QV_STAGE_PYTHON3}")
endif()

# Game-file bodies, tile blocks and text banks from outside.
qv_fuzz(qv_stagedata_fuzz SOURCES tests/fuzz/stagedata_fuzz.cpp DEPS qv_engine qv_core)
if(TARGET qv_stagedata_fuzz)
  target_include_directories(qv_stagedata_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()

# Loading compressed stage-sized files against zlib inflating the same bytes.
qv_bench(qv_stagefile_bench SOURCES bench/stagefile_bench.cpp DEPS qv_romimport qv_assets qv_engine qv_core)
if(TARGET qv_stagefile_bench)
  target_link_libraries(qv_stagefile_bench PRIVATE qv_romfixture ZLIB::ZLIB)
endif()

# The program on the fixture ROM loads the stage banks and runs its stage.
qv_test(qv_stage_program_test SOURCES tests/src/game/stage/stage_program_test.cpp XVFB)
if(TARGET qv_stage_program_test)
  add_dependencies(qv_stage_program_test QorvaneVell qv_romfixture_tool)
endif()
