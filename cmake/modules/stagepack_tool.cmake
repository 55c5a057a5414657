# The stage package builder: the build-time tool qv_stagepack, which checks a
# source folder of stage tables with the game's own readers and writes it as
# a ".qvscenario" typed archive, and the project's default stage built from
# content/stages/default/ beside the program.
qv_library(qv_stagepack_core
  SOURCES
    port/src/scenario/stagepack.cpp
    port/src/scenario/stagepack_scene.cpp
    port/src/scenario/stagepack_pattern.cpp
    port/src/scenario/stagepack_main.cpp
  DEPS nlohmann_json::nlohmann_json)
target_include_directories(qv_stagepack_core PRIVATE ${CMAKE_SOURCE_DIR}/port/src)

# Everything the readers and writers it calls need, linked whole like every program of ours.
set(QV_STAGEPACK_LIBS qv_stagepack_core qv_scenario_level qv_scenario_setup qv_scenario qv_modasset qv_stagescene
  qv_stagepkg qv_romexport qv_romimport qv_stagedata qv_assets qv_audio qv_core qv_engine)

qv_program(qv_stagepack SOURCES port/src/scenario/stagepack_tool.cpp DEPS ${QV_STAGEPACK_LIBS})

# The default stage: rebuilt when a source file or the tool changes; a source the readers refuse fails the build
# with the reader's message. Leak checking is left to the tests: the build only needs the tool's verdict.
set(QV_DEFAULT_STAGE_DIR ${CMAKE_SOURCE_DIR}/content/stages/default)
file(GLOB_RECURSE QV_DEFAULT_STAGE_SOURCES CONFIGURE_DEPENDS ${QV_DEFAULT_STAGE_DIR}/*)
set(QV_DEFAULT_STAGE_PACKAGE ${CMAKE_BINARY_DIR}/bin/content/scenarios/qv_default_stage.qvscenario)
add_custom_command(OUTPUT ${QV_DEFAULT_STAGE_PACKAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bin/content/scenarios
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:qv_stagepack> content/stages/default
    ${QV_DEFAULT_STAGE_PACKAGE}
  # From the source tree: the package's provenance names the folder as it is in the repository, so the same
  # sources give the same bytes in every checkout.
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  DEPENDS qv_stagepack ${QV_DEFAULT_STAGE_SOURCES}
  COMMENT "Building the default stage package qv_default_stage.qvscenario"
  VERBATIM)
add_custom_target(qv_default_stage ALL DEPENDS ${QV_DEFAULT_STAGE_PACKAGE})
# The program is declared once every module file was read (qv_finish).
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies QorvaneVell qv_default_stage)

# The default package the build wrote (python, the typed archive checker, gltf-validator, assimp and the stage scene
# renderer's reader; the real catalog walk, activation, setup, pads, portals and tiles), broken sources against their
# readers' messages, and the tool's own readers.
qv_test(qv_stagepack_test
  SOURCES
    tests/port/src/scenario/stagepack_test.cpp
  DEPS ${QV_STAGEPACK_LIBS} qv_gfx
  LIBS qv_romfixture ZLIB::ZLIB nlohmann_json::nlohmann_json)
if(TARGET qv_stagepack_test)
  target_include_directories(qv_stagepack_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/tests/port/src
    ${CMAKE_SOURCE_DIR}/port/rastrel)
  target_compile_definitions(qv_stagepack_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
  add_dependencies(qv_stagepack_test qv_default_stage qv_stagepack)
endif()

# A package scene's generated pattern drawn by the stage scene renderer into a real window (Xvfb, Mesa).
qv_test(qv_stagepack_gl_test XVFB
  SOURCES
    tests/port/src/scenario/stagepack_gl_test.cpp
    tests/port/rastrel/gfx_gl_fixture.cpp
  DEPS ${QV_STAGEPACK_LIBS} qv_gfx
  LIBS qv_stb
  TIMEOUT 240)
if(TARGET qv_stagepack_gl_test)
  target_include_directories(qv_stagepack_gl_test PRIVATE ${CMAKE_SOURCE_DIR}/port/rastrel
    ${CMAKE_SOURCE_DIR}/tests/port/rastrel)
endif()

# The tool's own readers: stage.json, the scene colours and the OBJ scene to GLB.
qv_fuzz(qv_stagepack_fuzz SOURCES tests/fuzz/stagepack_fuzz.cpp DEPS ${QV_STAGEPACK_LIBS})
if(TARGET qv_stagepack_fuzz)
  target_include_directories(qv_stagepack_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()
