# Drawing a character: pass, alpha and colour, the model with what it carries, the shadow and the door list. A
# library of its own, as the character tests do not link the objects' shading it draws through; a module after
# the objects' own, as its test answers the objects' neighbours with their wraps.
qv_library(qv_chrrender APP
  SOURCES
    src/game/chr/chr_render.cpp
    # Link fallbacks of the shield and cloak effects (the character library's) for the character drawing's test.
    src/game/chr/chr_render_standins.cpp
  DEPS qv_engine qv_core)
target_include_directories(qv_chrrender PRIVATE ${CMAKE_SOURCE_DIR}/src/game)

# Character drawing on the object test stage: passes, alpha and colour, the views, the shadow and the part switches;
# the model renderer, fog and display memory answered by the test (obj_wraps.cpp).
qv_test(qv_chr_render_test
  SOURCES tests/src/game/chr/chr_render_test.cpp tests/fixtures/obj_wraps.cpp tests/fixtures/tilebuilder.cpp
  DEPS qv_chrrender qv_propobj qv_chr qv_stagedata qv_engine qv_core)
if(TARGET qv_chr_render_test)
  target_include_directories(qv_chr_render_test PRIVATE ${CMAKE_SOURCE_DIR}/src/game)
  foreach(fn ${QV_PROPOBJ_WRAPS})
    target_link_options(qv_chr_render_test PRIVATE -Wl,--wrap=${fn})
  endforeach()
  # The test answers the shield drawing and the cloak alpha itself, in place of the character library's.
  target_link_options(qv_chr_render_test PRIVATE -Wl,--wrap=chrGetCloakAlpha -Wl,--wrap=chrRenderShield)
endif()
