# Characters: the character record and its number index, bodies, heads and
# races, creation and removal, model upkeep, the frame tick, movement and
# collision, the action state machine and the simple actions. A library of
# its own so the stage setup's tests keep their recording fakes of these calls.
qv_library(qv_chr APP
  SOURCES
    src/game/chr/chrindex.cpp
    src/game/chr/chr_create.cpp
    src/game/chr/chr_upkeep.cpp
    # The environment colour and the switches of model parts (visor, toggled parts, screens).
    src/game/chr/chr_parts.cpp
    src/game/chr/body.cpp
    src/game/chr/race.cpp
    src/game/chr/chr_tick.cpp
    src/game/chr/chr_move.cpp
    # Free spots near a wanted position and teleporting characters onto them.
    src/game/chr/chr_place.cpp
    src/game/chr/chr_perception.cpp
    src/game/chr/chr_sight.cpp
    # Grenades, punches, the robot's arm guns and the Zozevo leap; cover, flight, dodging and flanking.
    src/game/chr/chr_special.cpp
    src/game/chr/chr_cover.cpp
    src/game/chr/chr_arrive.cpp
    src/game/chr/chraction.cpp
    src/game/chr/chraction_stand.cpp
    src/game/chr/chraction_move.cpp
    # Going to a position over the waypoint graph, with lifts; patrolling paths.
    src/game/chr/chraction_gopos.cpp
    src/game/chr/chraction_patrol.cpp
    # Route steering round walls, obstacles and doors; unseen movement between waypoints.
    src/game/chr/chr_nav.cpp
    src/game/chr/chr_magic.cpp
    src/game/chr/chraction_fire.cpp
    # The attack actions: standing, kneeling and lying attacks, measured bursts, walking and rolling attacks.
    src/game/chr/chraction_attack.cpp
    # Aiming, the accuracy of shots at players, one shot of a hand, projectiles and the fire slots.
    src/game/chr/chr_shoot.cpp
    # Harm: the damage path, shots hitting characters and shields, injury reactions, death and corpses.
    src/game/chr/chr_damage.cpp
    src/game/chr/chr_hit.cpp
    src/game/chr/chr_death.cpp
    # What a hit leaves: blood colours by body and the sparks at the point of impact.
    src/game/chr/chr_wounds.cpp
    # The death, injury, slumped, special and thrown animation tables of the races.
    src/game/chr/chr_animtables.cpp
    # The AI lists: the interpreter, the command table and its families, the script state and the teams.
    src/game/chr/chrai.cpp
    src/game/chr/chraicommands.cpp
    src/game/chr/chraicommands_attr.cpp
    src/game/chr/chraicommands_state.cpp
    src/game/chr/chraicommands_action.cpp
    src/game/chr/chraicommands_env.cpp
    src/game/chr/chraicommands_nav.cpp
    src/game/chr/chraicommands_squad.cpp
    src/game/chr/chr_script.cpp
    src/game/chr/chr_teams.cpp
    # Footstep sounds by floor and gait, and the checks that make a step fall.
    src/game/chr/footstep.cpp
    # The eased approach of moving things (doors, lifts and turning characters); the props library takes it.
    src/game/chr/propmotion.cpp
    # STANDIN: what creation, removal and upkeep call of props, objects, splats and teams.
    src/game/chr/chr_standins.cpp
    # STANDIN: what the tick, movement and actions call of props, weapons and character code built later.
    src/game/chr/chraction_standins.cpp
    # STANDIN: what the AI commands call of later subsystems, and the graph gates not built yet.
    src/game/chr/chrai_standins.cpp
  DEPS qv_engine qv_core)
target_include_directories(qv_chr PRIVATE ${CMAKE_SOURCE_DIR}/src/game)

# Characters on a small tile stage, with the catalog's body and head records served by the fixture.
qv_test(qv_chr_test
  SOURCES
    tests/src/game/chr/chr_test.cpp
    tests/fixtures/chrstage.cpp
    tests/fixtures/tilebuilder.cpp
  DEPS qv_chr qv_engine qv_core)
if(TARGET qv_chr_test)
  find_program(QV_CHR_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
  target_compile_definitions(qv_chr_test PRIVATE QV_PYTHON3="${QV_CHR_PYTHON3}" QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()

# Shots against characters on the model fixtures' boxes and panes: the hit radius, the hit test with and without
# a shield, near misses, hits on held guns and bodies, and shield sides; the damage path, the gun's hit position
# and sound, paintball, the decals and the splats are recorded in their place.
qv_test(qv_chr_hit_test
  SOURCES tests/src/game/chr/chr_hit_test.cpp
  DEPS qv_chr qv_engine qv_core)
if(TARGET qv_chr_hit_test)
  foreach(sym func0f0341dc gsetGetDamage bgunSetHitPos bgunPlayPropHitSound wallhitCreate splatsCreateForChrHit
      chrIsUsingPaintball chrEmitSparks)
    target_link_options(qv_chr_hit_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The frame tick, movement, the action state machine and the simple actions through the headless tick loop.
qv_test(qv_chraction_test
  SOURCES
    tests/src/game/chr/chr_tick_test.cpp
    tests/src/game/chr/chr_move_test.cpp
    tests/src/game/chr/chr_place_test.cpp
    tests/src/game/chr/chraction_test.cpp
    tests/src/game/chr/chraction_stand_test.cpp
    tests/src/game/chr/chraction_move_test.cpp
    tests/src/game/chr/chraction_gopos_test.cpp
    tests/src/game/chr/chr_nav_test.cpp
    tests/src/game/chr/chr_arrive_test.cpp
    tests/src/game/chr/chr_perception_test.cpp
    tests/src/game/chr/chr_sight_test.cpp
    tests/src/game/chr/chr_damage_test.cpp
    tests/src/game/chr/chr_death_test.cpp
    tests/src/game/chr/chr_wounds_test.cpp
    tests/src/game/chr/chr_shoot_test.cpp
    tests/src/game/chr/propmotion_test.cpp
    tests/fixtures/chrtick.cpp
    tests/fixtures/chrstage.cpp
    tests/fixtures/tilebuilder.cpp
  DEPS qv_chr qv_engine qv_core)
if(TARGET qv_chraction_test)
  # The shot tests record the hands' gunfire and the damage a shot hands on.
  target_link_options(qv_chraction_test PRIVATE -Wl,--wrap=chrSetFiring -Wl,--wrap=func0f0341dc)
  # The route tests count the main generator's draws and check detours against the python model.
  target_link_options(qv_chraction_test PRIVATE -Wl,--wrap=rngRandom)
  target_compile_definitions(qv_chraction_test PRIVATE QV_PYTHON3="${QV_CHR_PYTHON3}")
endif()

# The attack actions on the tick loop's arena with the test's weapon set: sectors, hands, shots through the driver,
# aim-only holds, measured bursts, walking and rolling attacks. The hands' gunfire and the main generator are wrapped.
qv_test(qv_chr_attack_test
  SOURCES
    tests/src/game/chr/chraction_attack_test.cpp
    tests/fixtures/chrtick.cpp
    tests/fixtures/chrstage.cpp
    tests/fixtures/tilebuilder.cpp
  DEPS qv_chr qv_engine qv_core)
if(TARGET qv_chr_attack_test)
  # The smoke run's shot lines are read through a wrap of the log.
  target_link_options(qv_chr_attack_test PRIVATE -Wl,--wrap=chrSetFiring -Wl,--wrap=rngRandom
    -Wl,--wrap=sysLogPrintf -Wl,--allow-multiple-definition)
endif()

# Grenades, punches, the robot's guns, the Zozevo leap, cover, flight, dodging and flanking on the combat fixture
# (tests/fixtures/chrcombat.cpp), with the real interpreter for the cover commands. The robot's shots run the real
# hit-scan of props without hands (projectile_create.cpp; the test answers its sparks, pause, chopper and projectile
# record) and the real beams.
qv_test(qv_chrcombat_test
  SOURCES
    tests/src/game/chr/chr_special_test.cpp
    tests/src/game/chr/chr_cover_test.cpp
    tests/fixtures/chrcombat.cpp
    tests/fixtures/chrtick.cpp
    tests/fixtures/chrstage.cpp
    tests/fixtures/tilebuilder.cpp
    src/game/props/projectile_create.cpp
  DEPS qv_chr qv_engine qv_core)
if(TARGET qv_chrcombat_test)
  target_compile_definitions(qv_chrcombat_test PRIVATE QV_CHRTICK_REAL_AI)
  # The shots' sparks are recorded by the test.
  target_link_options(qv_chrcombat_test PRIVATE -Wl,--wrap=chrEmitSparks)
  # The leap's strikes are counted by the test.
  target_link_options(qv_chrcombat_test PRIVATE -Wl,--wrap=chrPunchInflictDamage)
endif()

# Random cover tables, targets and scripts of the specials and cover operations on the combat fixture, 600 frames.
qv_fuzz(qv_chrcombat_fuzz SOURCES tests/fuzz/chrcombat_fuzz.cpp tests/fixtures/chrcombat.cpp tests/fixtures/chrtick.cpp
  tests/fixtures/chrstage.cpp tests/fixtures/tilebuilder.cpp
  DEPS qv_chr qv_engine qv_core)
if(TARGET qv_chrcombat_fuzz)
  target_include_directories(qv_chrcombat_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(qv_chrcombat_fuzz PRIVATE QV_CHRTICK_REAL_AI)
endif()

# The character frame of 100 and 200 running guards on a 200-room stage beside the collision queries they make; 100 and
# 200 guards checking sight every tick, half of them attacking.
qv_bench(qv_chr_tick_bench
  SOURCES bench/chr_tick_bench.cpp tests/fixtures/chrtick.cpp tests/fixtures/chrstage.cpp tests/fixtures/tilebuilder.cpp
  DEPS qv_chr qv_engine qv_core)

# The stage setup creating a compiled block's characters on the fixture stage.
qv_test(qv_chr_setup_test
  SOURCES
    tests/src/game/chr/chr_setup_test.cpp
    tests/fixtures/chrstage.cpp
    tests/fixtures/tilebuilder.cpp
  DEPS qv_chr qv_engine qv_core
  LIBS nlohmann_json::nlohmann_json)
if(TARGET qv_chr_setup_test)
  target_link_options(qv_chr_setup_test PRIVATE -Wl,--wrap=langLoad -Wl,--wrap=langManifestRecordBank
    -Wl,--wrap=catalogGetStageResultByIndex)
endif()

# Random character commands through bodyAllocateChr on the fixture stage.
qv_fuzz(qv_chr_fuzz
  SOURCES tests/fuzz/chr_fuzz.cpp tests/fixtures/chrstage.cpp tests/fixtures/tilebuilder.cpp
  DEPS qv_chr qv_engine qv_core)
if(TARGET qv_chr_fuzz)
  target_include_directories(qv_chr_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()

# The built program's start-up takes the real race and body steps.
qv_test(qv_chr_program_test SOURCES tests/src/game/chr/chr_program_test.cpp XVFB TIMEOUT 300)
if(TARGET qv_chr_program_test)
  add_dependencies(qv_chr_program_test QorvaneVell qv_romfixture_tool)
endif()

# The sight frame counts the eye lines, reaction draws and passed draws of its checks.
if(TARGET qv_chr_tick_bench)
  target_link_options(qv_chr_tick_bench PRIVATE -Wl,--wrap=cdTestLos07 -Wl,--wrap=rngRandom
    -Wl,--wrap=chrGetPercentageOfSlowness)
endif()

# The tick loop's fixture answers the AI run and the team comparison itself (tests/fixtures/chrtick.cpp, linked
# first, wins over the character library's).
foreach(t qv_chraction_test qv_chr_tick_bench)
  if(TARGET ${t})
    target_link_options(${t} PRIVATE -Wl,--allow-multiple-definition)
  endif()
endforeach()

# The AI lists on fixture characters: list checks, the interpreter, the command families and the script state, with
# the real interpreter and team comparison in the tick loop.
qv_test(qv_chrai_test
  SOURCES
    tests/src/game/chr/chrai_test.cpp
    tests/src/game/chr/chraicommands_test.cpp
    tests/src/game/chr/chr_script_test.cpp
    tests/fixtures/chrtick.cpp
    tests/fixtures/chrstage.cpp
    tests/fixtures/tilebuilder.cpp
  DEPS qv_chr qv_engine qv_core)
if(TARGET qv_chrai_test)
  target_compile_definitions(qv_chrai_test PRIVATE QV_CHRTICK_REAL_AI QV_PYTHON3="${QV_PYTHON3}"
    QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # The weather the environment commands configure is recorded by the test.
  target_link_options(qv_chrai_test PRIVATE -Wl,--wrap=weatherConfigureRain -Wl,--wrap=weatherConfigureSnow)
endif()

# Random bytes as a stage list, checked and run on a fixture character; with random paths and pad flags, 600 frames
# of the headless tick loop (the real interpreter and team comparison); with random weapons, attack groups and a
# script of attack commands with random operands, 600 frames of attacks.
qv_fuzz(qv_chrai_fuzz SOURCES tests/fuzz/chrai_fuzz.cpp tests/fixtures/chrtick.cpp tests/fixtures/chrstage.cpp
  tests/fixtures/tilebuilder.cpp
  DEPS qv_chr qv_engine qv_core)
if(TARGET qv_chrai_fuzz)
  target_include_directories(qv_chrai_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
  target_compile_definitions(qv_chrai_fuzz PRIVATE QV_CHRTICK_REAL_AI)
endif()

# 1,000 characters running flag, morale and branch commands against an unchecked switch over the same bytes, and the
# check of a 60 KB list against the plain length walk.
qv_bench(qv_chrai_bench SOURCES bench/chrai_bench.cpp DEPS qv_chr qv_engine qv_core)

# Footstep sounds with the sound start, the draw and the animation number wrapped.
qv_test(qv_footstep_test
  SOURCES tests/src/game/chr/footstep_test.cpp
  DEPS qv_chr qv_engine qv_core)
if(TARGET qv_footstep_test)
  target_link_options(qv_footstep_test PRIVATE -Wl,--wrap=psCreate -Wl,--wrap=rngRandom -Wl,--wrap=modelGetAnimNum)
endif()

# The built program on the fixture stage with guards in its setup: body and head models from the fixture image,
# the character tick and the guards' AI lists.
qv_test(qv_chr_stage_program_test SOURCES tests/src/game/chr/chr_stage_program_test.cpp TIMEOUT 600)
if(TARGET qv_chr_stage_program_test)
  add_dependencies(qv_chr_stage_program_test QorvaneVell qv_romfixture_tool)
endif()

# The program on the fixture stage with a guard patrolling a path and one running into the next room and spawning
# another, traced every second of game time, twice from one seed.
qv_test(qv_chr_nav_program_test SOURCES tests/src/game/chr/chr_nav_program_test.cpp TIMEOUT 900)
if(TARGET qv_chr_nav_program_test)
  add_dependencies(qv_chr_nav_program_test QorvaneVell qv_romfixture_tool)
endif()

# The built program on the fixture stage with the weapon set and covers: a guard patrols, sees the player walked into
# view, takes cover out of its sight and attacks kneeling.
qv_test(qv_chr_combat_program_test SOURCES tests/src/game/chr/chr_combat_program_test.cpp TIMEOUT 300)
if(TARGET qv_chr_combat_program_test)
  add_dependencies(qv_chr_combat_program_test QorvaneVell qv_romfixture_tool)
endif()

# The program on the fixture stage drawing setup guards, one carrying a gun and wearing a hat, and one beside a
# closed door, against the numpy view reference (tests/fixtures/bodyview_ref.py).
qv_test(qv_chr_render_program_test SOURCES tests/src/game/chr/chr_render_program_test.cpp XVFB TIMEOUT 300)
if(TARGET qv_chr_render_program_test)
  add_dependencies(qv_chr_render_program_test QorvaneVell qv_romfixture_tool)
  target_compile_definitions(qv_chr_render_program_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()
