# Scene events, the stage-transition half: it asks the main loop for the next
# stage, so it joins the frame library (the events are in core_input.cmake).
target_sources(qv_frame PRIVATE port/src/input/scene_stage.cpp)

qv_test(qv_scene_stage_test
  SOURCES tests/port/src/input/scene_stage_test.cpp
  DEPS ${QV_FRAME_DEPS})
if(TARGET qv_scene_stage_test)
  target_include_directories(qv_scene_stage_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src/input)
endif()
