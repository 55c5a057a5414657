# Player V: the per-stage player reset, the match's spawn pool, the spawn
# location choice and the spawn that gives a player its life. It places the
# player through the movement modes and makes its chr, and reads the match
# seed of the network session, so it stands above the movement, chr, frame
# and network libraries.
qv_library(qv_playerspawn APP
  SOURCES
    src/game/player_reset.cpp
    src/game/player_spawnpool.cpp
    src/game/player_spawnchoice.cpp
    src/game/player_life.cpp
    # STANDIN: inventory, hands, shield, tick mode, camera placement, swirl,
    # the match-start orchestration, the scenario's spawn rule and chr spawn
    # placement.
    src/game/player_spawn_standins.cpp
  DEPS qv_bmove qv_chr ${QV_NET_DEPS})
