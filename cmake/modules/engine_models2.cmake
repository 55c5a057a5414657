# Engine library, models II: animation playback, the fast matrix walker with
# its frame decoder, model rendering and hit tests; stand-ins for the texture
# selection, the frame's colour memory and the mod asset compiler's queries
# they call.
target_sources(qv_engine PRIVATE
  ${CMAKE_SOURCE_DIR}/src/lib/model_anim.cpp
  ${CMAKE_SOURCE_DIR}/src/lib/modelasm.cpp
  ${CMAKE_SOURCE_DIR}/src/lib/model_render.cpp
  ${CMAKE_SOURCE_DIR}/src/game/tex.cpp
  ${CMAKE_SOURCE_DIR}/src/game/gfx.cpp
  # Stand-in of the mods subsystem (render audit and generated-definition
  # queries); moves to the mods library when that exists.
  ${CMAKE_SOURCE_DIR}/port/src/modasset_compiler.cpp)
