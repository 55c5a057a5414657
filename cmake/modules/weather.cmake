# Weather (rain, snow, wind, rain sounds, lightning) with its drawing, and the
# nerve-bomb storms with the gassed area. They replace the stage loop's, the
# HUD's and the weapons' null forms, so programs and tests that link those
# libraries alone keep the null forms.
qv_library(qv_weather APP
  SOURCES
    src/game/world/weather.cpp
    src/game/world/weather_render.cpp
    src/game/world/nbomb.cpp
  DEPS qv_effects qv_engine qv_core)
target_include_directories(qv_weather PRIVATE ${CMAKE_SOURCE_DIR}/src/game)

# Weather and storms on a small room table, with the sounds, room flashes,
# sparks, neighbours, props, doors and character damage answered by the test.
set(QV_WEATHER_WRAPS sndStart sndAdjust sndGetState audioStop audioPostEvent lvIsPaused roomSetFlashBrightness
  roomFlashLighting sparksCreate bgRoomGetNeighbours roomGetProps gasGetDoorFrac bgRoomContainsCoord
  chrDamageByMisc chrUncloak playerCurrentCutsceneCurAnimFrame60)
qv_test(qv_weather_test
  SOURCES
    tests/src/game/world/weather_test.cpp
    tests/src/game/world/nbomb_test.cpp
    tests/src/game/world/weather_fakes.cpp
    tests/fixtures/sndplayer_recording.cpp
  DEPS qv_weather qv_effects qv_engine qv_core
  LIBS nlohmann_json::nlohmann_json)
if(TARGET qv_weather_test)
  # The rain tick is checked against its python reference (tests/fixtures/weather_ref.py).
  target_compile_definitions(qv_weather_test PRIVATE QV_PYTHON3="${QV_PYTHON3}" QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  foreach(sym ${QV_WEATHER_WRAPS})
    target_link_options(qv_weather_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# A frame of heavy rain over 50 buildings and six storms over 256 characters against 2% of a 60 Hz frame.
qv_bench(qv_weather_bench
  SOURCES bench/weather_bench.cpp tests/src/game/world/weather_fakes.cpp tests/fixtures/sndplayer_recording.cpp
  DEPS qv_weather qv_effects qv_engine qv_core)
if(TARGET qv_weather_bench)
  target_include_directories(qv_weather_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/src/game)
  foreach(sym ${QV_WEATHER_WRAPS})
    target_link_options(qv_weather_bench PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The program on the fixture stage with the real weather and storms, under Xvfb.
qv_test(qv_weather_program_test SOURCES tests/src/game/world/weather_program_test.cpp XVFB TIMEOUT 300)
if(TARGET qv_weather_program_test)
  add_dependencies(qv_weather_program_test QorvaneVell qv_romfixture_tool)
endif()

# Arbitrary configuration records, room tables, intensities, tick lengths, camera jumps and storms through the reset,
# the ticks and the draws, over the tests' fakes.
qv_fuzz(qv_weather_fuzz
  SOURCES tests/fuzz/weather_fuzz.cpp tests/src/game/world/weather_fakes.cpp tests/fixtures/sndplayer_recording.cpp
  DEPS qv_weather qv_effects qv_engine qv_core)
if(TARGET qv_weather_fuzz)
  target_include_directories(qv_weather_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures ${CMAKE_SOURCE_DIR}/tests/src/game)
  foreach(sym ${QV_WEATHER_WRAPS})
    target_link_options(qv_weather_fuzz PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()
