# Full-screen view filters: motion blur, static, the interlaces, the zoom blur, the opening effects and the
# render-state setups every player effect starts from; the night-vision and IR lenses with the IR mask.
qv_library(qv_bview APP
  SOURCES
    src/game/player/bview.cpp
  DEPS qv_engine qv_core)

# The filters' display-list words, read back in the test; the framebuffer capabilities, the room's brightness,
# the sky's overexposure, the number of players and the screen split come from the test, which records the texts.
qv_test(qv_bview_test
  SOURCES tests/src/game/player/bview_test.cpp
  DEPS qv_bview qv_engine qv_core)
if(TARGET qv_bview_test)
  target_link_options(qv_bview_test PRIVATE
    -Wl,--wrap=videoFramebuffersSupported -Wl,--wrap=videoGetNativeWidth -Wl,--wrap=videoGetNativeHeight
    -Wl,--wrap=roomGetFinalBrightness -Wl,--wrap=skySetOverexposure -Wl,--wrap=playerGetCount
    -Wl,--wrap=textRenderProjected -Wl,--wrap=optionsGetScreenSplit)
endif()
