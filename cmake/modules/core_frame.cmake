# Frame loop, the parts the core library holds: the video settings facade
# (it reaches the renderer through the table the frame library registers),
# the scheduler's record and tasks, and the main loop's state that start-up
# sets. The on-screen console's ring (port/src/sys/console.cpp) is listed in
# core.cmake. The loop itself is the frame library (frame.cmake).
target_sources(qv_core PRIVATE
  port/src/boot/video.cpp
  port/src/boot/qvsched.cpp
  port/src/boot/qvmain_state.cpp
  # STANDIN: what the video facade reads of networking.
  port/src/boot/frame_standins.cpp)
