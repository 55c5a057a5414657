# Title sequence: the mode machine, its screens and the animated title logo,
# with the local player count. A library of its own because its screens load
# models (the model loader's library); the main loop's weak stand-ins and the
# stage loop's weak references give way to it wherever it is linked.
qv_library(qv_title APP
  SOURCES
    src/game/stage/title.cpp
    src/game/stage/title_screens.cpp
    src/game/stage/title_logo.cpp)

# The sequence on a fixed clock: the guard's clock, the skip buttons, the
# controller mask, the stage change, the music and the model provider are
# wrapped; text calls are recorded; models are tiny fixtures promoted by
# the real loader code.
qv_test(qv_title_test
  SOURCES tests/src/game/stage/title_test.cpp
  DEPS qv_title qv_stagedata ${QV_FRAME_DEPS})
if(TARGET qv_title_test)
  foreach(sym sysGetMicroseconds actionPressed joyGetConnectedControllers mainChangeToStage musicQueueStartEvent
      musicQueueStopAllEvent musicStartTemporaryPrimary catalogResolveModelByModelnum modeldefLoadFromHandle
      assetLoadGetLoadedSize langGet textRenderProjected sndStart audioStop invGetWeaponOfChoice bgunGetName)
    target_link_options(qv_title_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The program on the fixture ROM sets the sequence up at start and runs it
# through to the hand-over to the default stage.
qv_test(qv_title_program_test SOURCES tests/src/game/stage/title_program_test.cpp XVFB TIMEOUT 600)
if(TARGET qv_title_program_test)
  add_dependencies(qv_title_program_test QorvaneVell qv_romfixture_tool)
endif()
