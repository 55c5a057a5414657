# Engine library: the video interface state (view records, frame buffers,
# shake and blackout, projection and viewport builders).
target_sources(qv_engine PRIVATE
  src/lib/vi.cpp
  # The z buffer's depth clear it emits.
  src/lib/vi_standins.cpp)
