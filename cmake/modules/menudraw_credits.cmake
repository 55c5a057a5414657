# End credits: the credits stage's slides, background layers, particle field
# and closing shot. Linked whole into the program, where its creditsReset,
# creditsDraw and creditsRequestAltTitle replace the stage loop's and the
# title's weak fallbacks.
qv_library(qv_credits APP
  SOURCES
    src/game/menus/credits.cpp
    src/game/menus/credits_bg.cpp)

# The sequence on a fixed step and seed: the player's input, the music, the
# stage change and the text calls are wrapped; display lists are decoded
# word by word.
qv_test(qv_credits_test
  SOURCES tests/src/game/menus/credits_test.cpp
  DEPS qv_credits qv_title qv_menudraw qv_chr qv_stagedata qv_romimport qv_assets ${QV_GUI_DEPS})
if(TARGET qv_credits_test)
  foreach(sym actionPressed actionHeld langGet textMeasure text0f1552d4 musicSetStage musicStartTrackAsMenu
      musicSetStageAndStartMusic musicEndMenu musicStartPrimary mainChangeToStage menuRenderModel playerConfigureVi)
    target_link_options(qv_credits_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
  # The numpy reference (tests/fixtures/credits_ref.py).
  target_compile_definitions(qv_credits_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

# The built program on the credits stage of the fixture image, through the
# scripted press that leaves for the training stage.
qv_test(qv_credits_program_test XVFB
  SOURCES tests/src/game/menus/credits_program_test.cpp
  DEPS qv_core
  TIMEOUT 300)
if(TARGET qv_credits_program_test)
  add_dependencies(qv_credits_program_test QorvaneVell qv_romfixture_tool)
endif()

# One credits frame (two layers, 500 particles, a four-row slide with glow):
# building it and the renderer's interpretation, as shares of a 60 Hz frame.
qv_bench(qv_credits_bench
  SOURCES bench/credits_bench.cpp tests/fixtures/gfx_recording_api.cpp
  DEPS qv_credits qv_title qv_menudraw qv_chr qv_stagedata qv_romimport qv_assets ${QV_GUI_DEPS})
if(TARGET qv_credits_bench)
  target_include_directories(qv_credits_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/rastrel)
  target_link_options(qv_credits_bench PRIVATE -Wl,--wrap=langGet)
endif()

# A credits frame on real pixels: the renderer in an SDL2 window under Xvfb.
qv_test(qv_credits_gl_test XVFB
  SOURCES
    tests/src/game/menus/credits_gl_test.cpp
    tests/port/rastrel/gfx_gl_fixture.cpp
  DEPS qv_credits qv_title qv_menudraw qv_chr qv_stagedata qv_romimport qv_assets ${QV_GUI_DEPS}
  LIBS qv_stb
  TIMEOUT 240)
if(TARGET qv_credits_gl_test)
  target_include_directories(qv_credits_gl_test PRIVATE
    ${CMAKE_SOURCE_DIR}/port/rastrel ${CMAKE_SOURCE_DIR}/tests/port/rastrel)
  target_link_options(qv_credits_gl_test PRIVATE -Wl,--wrap=langGet)
endif()
