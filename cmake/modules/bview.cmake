# Full-screen view filters: motion blur, static, the interlaces, the zoom blur, the opening effects and the
# render-state setups every player effect starts from; the night-vision and IR lenses with the IR mask; the
# drone's fish-eye lens and read-out.
qv_library(qv_bview APP
  SOURCES
    src/game/player/bview.cpp
    src/game/player/bview_eyespy.cpp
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

# The drone's lens and read-out: the list's words and a mask rasterised in the test; texts, input, the frame's
# pools and the overlay projection come from the test.
qv_test(qv_bview_eyespy_test
  SOURCES tests/src/game/player/bview_eyespy_test.cpp
  DEPS qv_bview qv_engine qv_core)
if(TARGET qv_bview_eyespy_test)
  target_link_options(qv_bview_eyespy_test PRIVATE
    -Wl,--wrap=videoFramebuffersSupported -Wl,--wrap=videoGetNativeWidth -Wl,--wrap=videoGetNativeHeight
    -Wl,--wrap=playerGetCount -Wl,--wrap=optionsGetScreenSplit -Wl,--wrap=optionsGetControlMode
    -Wl,--wrap=langGet -Wl,--wrap=textMeasure -Wl,--wrap=textRender -Wl,--wrap=actionHeld
    -Wl,--wrap=actionPressed -Wl,--wrap=actionValue -Wl,--wrap=gfxAllocateVertices
    -Wl,--wrap=gfxAllocateColours -Wl,--wrap=func0f0d479c -Wl,--wrap=func0f0d49c8)
endif()

# Every view effect of a four-player split frame against the frame; texts, input and the frame's pools are plain
# stand-ins, as in the tests.
qv_bench(qv_bview_bench
  SOURCES bench/bview_bench.cpp
  DEPS qv_bview qv_engine qv_core)
if(TARGET qv_bview_bench)
  target_link_options(qv_bview_bench PRIVATE
    -Wl,--wrap=videoFramebuffersSupported -Wl,--wrap=videoGetNativeWidth -Wl,--wrap=videoGetNativeHeight
    -Wl,--wrap=roomGetFinalBrightness -Wl,--wrap=skySetOverexposure -Wl,--wrap=playerGetCount
    -Wl,--wrap=optionsGetScreenSplit -Wl,--wrap=optionsGetControlMode -Wl,--wrap=langGet -Wl,--wrap=textMeasure
    -Wl,--wrap=textRender -Wl,--wrap=textRenderProjected -Wl,--wrap=actionHeld -Wl,--wrap=actionPressed
    -Wl,--wrap=actionValue -Wl,--wrap=gfxAllocateVertices -Wl,--wrap=gfxAllocateColours
    -Wl,--wrap=func0f0d479c -Wl,--wrap=func0f0d49c8)
endif()

# The lens's mask on real pixels (Mesa under Xvfb), without framebuffer textures; the zoom blur's and the lens's
# copies with them, against the numpy reference.
qv_test(qv_bview_eyespy_gl_test XVFB
  SOURCES
    tests/src/game/player/bview_eyespy_gl_test.cpp
    tests/port/rastrel/gfx_gl_fixture.cpp
  DEPS qv_bview qv_gfx qv_engine qv_core
  LIBS qv_stb
  TIMEOUT 240)
if(TARGET qv_bview_eyespy_gl_test)
  target_include_directories(qv_bview_eyespy_gl_test PRIVATE
    ${CMAKE_SOURCE_DIR}/port/rastrel ${CMAKE_SOURCE_DIR}/tests/port/rastrel ${CMAKE_SOURCE_DIR}/tests/fixtures)
  target_link_options(qv_bview_eyespy_gl_test PRIVATE -Wl,--wrap=videoFramebuffersSupported
    -Wl,--wrap=videoGetNativeWidth -Wl,--wrap=videoGetNativeHeight)
  target_compile_definitions(qv_bview_eyespy_gl_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()
