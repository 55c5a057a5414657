# Menu drawing: the graphics primitives (blur capture, gradients, shimmer,
# the animated backgrounds with their particles), the menu model previews'
# requests and scissor, and the render pass (backgrounds, HUD piece, health
# bar, dialog hand-over, banners, join prompts, menu music).
target_sources(qv_engine PRIVATE
  src/game/menus/menugfx.cpp
  src/game/menus/menumodel.cpp
  src/game/menus/menurender_state.cpp
  # STANDIN (weak): the view effects' static state, the gun memory, the
  # health bar, the eye-spy, the GUI preview, challenges and model drawing.
  src/game/menus/menugfx_standins.cpp
  src/game/menus/menurender_standins.cpp)

# The previews' model loading and drawing read model files through the
# stage data's loader: a library of their own, linked whole into the program,
# where its menuRenderModel replaces the engine's least form.
qv_library(qv_menudraw APP
  SOURCES src/game/menus/menumodel_render.cpp
  DEPS qv_stagedata qv_engine qv_core)

# Display lists decoded word by word; the test owns the gun memory (its own
# strong bgunGetGunMem), the clock and the GUI's hand-over (wrapped). The
# character previews attach heads through the real body code.
qv_test(qv_menudraw_test
  SOURCES
    tests/src/game/menus/menugfx_test.cpp
    tests/src/game/menus/menurender_test.cpp
    tests/src/game/menus/menumodel_test.cpp
  DEPS qv_menudraw qv_chr qv_stagedata qv_romimport qv_assets ${QV_GUI_DEPS})
if(TARGET qv_menudraw_test)
  foreach(sym qvguiHotswapCheck qvguiIsActive langGet textMeasure textRenderProjected getNumPlayers
      joyGetConnectedControllers
      mpIsParticipantActive qvguiCharPreviewNeedsMenuModel)
    target_link_options(qv_menudraw_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The blur, the gradient and the HUD piece on real pixels: the renderer in
# an SDL2 window under Xvfb.
qv_test(qv_menudraw_gl_test XVFB
  SOURCES
    tests/src/game/menus/menugfx_gl_test.cpp
    tests/port/rastrel/gfx_gl_fixture.cpp
  DEPS qv_menudraw qv_stagedata qv_romimport qv_assets ${QV_GUI_DEPS}
  LIBS qv_stb
  TIMEOUT 240)
if(TARGET qv_menudraw_gl_test)
  target_include_directories(qv_menudraw_gl_test PRIVATE
    ${CMAKE_SOURCE_DIR}/port/rastrel ${CMAKE_SOURCE_DIR}/tests/port/rastrel)
endif()

# One frame's display-list building beside a plain loop writing the same
# commands and vertices.
qv_bench(qv_menudraw_bench
  SOURCES bench/menudraw_bench.cpp
  DEPS qv_menudraw qv_stagedata qv_romimport qv_assets ${QV_GUI_DEPS})

# The built program on the fixture image: the main menu's backgrounds drawn
# until the scripted exit.
qv_test(qv_menudraw_program_test XVFB
  SOURCES tests/src/game/menus/menudraw_program_test.cpp
  DEPS qv_core
  TIMEOUT 300)
if(TARGET qv_menudraw_program_test)
  add_dependencies(qv_menudraw_program_test QorvaneVell qv_romfixture_tool)
endif()

# The sound tests answer the menus' track choice from their fake (the render
# pass's choice is a real definition now).
foreach(t qv_audio_test qv_stageworld_audio_test)
  if(TARGET ${t})
    target_link_options(${t} PRIVATE -Wl,--wrap=menuChooseMusic)
  endif()
endforeach()

# The built program draws the HUD piece from a fixture image's model at its
# file: the piece shows left of the main menu's window where its pose puts it.
qv_test(qv_menudraw_hudpiece_program_test XVFB
  SOURCES tests/src/game/menus/menudraw_hudpiece_program_test.cpp
  DEPS qv_core
  TIMEOUT 300)
if(TARGET qv_menudraw_hudpiece_program_test)
  add_dependencies(qv_menudraw_hudpiece_program_test QorvaneVell qv_romfixture_tool)
endif()
