# Props: the prop records and lists, the rooms of props, the frame and
# player walks with sorting and the drawing passes, the pad effects, and
# stand-ins for the object, effect, character and player services the
# walks call until those are built.
target_sources(qv_engine PRIVATE
  src/game/prop.cpp
  src/game/prop_rooms.cpp
  src/game/prop_walk.cpp
  src/game/prop_padeffects.cpp
  src/game/prop_standins.cpp)
