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
    # Bruises painted into the model's colours and dead bodies torn by explosions.
    src/game/chr/chr_wounds_model.cpp
    # Joints bent on top of the animation: aim, drugged sway, flinch, the robot's gun mounts, cheat 7.
    src/game/chr/chr_joints.cpp
    # The death, injury, slumped, special and thrown animation tables of the races.
    src/game/chr/chr_animtables.cpp
    # The drawn up direction following floors and walls, and the tilt of the model's root.
    src/game/chr/chr_surfaceloco.cpp
    # Shield hits with their ripples and the shield's boxes; cloaking, its fade and its refraction captures.
    src/game/chr/chr_shieldhit.cpp
    src/game/chr/chr_shieldhit_render.cpp
    src/game/chr/chr_cloak.cpp
    src/game/chr/chr_cloak_render.cpp
    # The AI lists: the interpreter, the command table and its families, the script state and the teams.
    src/game/chr/chrai.cpp
    src/game/chr/chraicommands.cpp
    src/game/chr/chraicommands_attr.cpp
    src/game/chr/chraicommands_state.cpp
    src/game/chr/chraicommands_action.cpp
    src/game/chr/chraicommands_env.cpp
    src/game/chr/chraicommands_nav.cpp
    src/game/chr/chraicommands_squad.cpp
    src/game/chr/chraicommands_talk.cpp
    src/game/chr/chraicommands_quipdata.cpp
    src/game/chr/chraicommands_target.cpp
    src/game/chr/chraicommands_anim.cpp
    src/game/chr/chraicommands_cond.cpp
    src/game/chr/chraicommands_world.cpp
    src/game/chr/chraicommands_obj.cpp
    src/game/chr/chraicommands_sound.cpp
    src/game/chr/chraicommands_cutscene.cpp
    src/game/chr/chraicommands_player.cpp
    src/game/chr/chraicommands_stage.cpp
    src/game/chr/chraicommands_envx.cpp
    src/game/chr/chraicommands_vehicle.cpp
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
      chrIsUsingPaintball chrEmitSparks chrBruise)
    target_link_options(qv_chr_hit_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# Bruises and torn bodies on model files with two matrices, through the real vertex store; the joint callback.
qv_test(qv_chr_wounds_test
  SOURCES tests/src/game/chr/chr_wounds_model_test.cpp tests/src/game/chr/chr_joints_test.cpp
  DEPS qv_chr qv_engine qv_core)
if(TARGET qv_chr_wounds_test)
  # The joint matrices are checked against a numpy model of the bends.
  target_compile_definitions(qv_chr_wounds_test PRIVATE QV_PYTHON3="${QV_CHR_PYTHON3}")
  # The sparks and the paintball option are answered by the test.
  target_link_options(qv_chr_wounds_test PRIVATE -Wl,--wrap=chrIsUsingPaintball -Wl,--wrap=sparksCreate)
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
    tests/src/game/chr/chr_surfaceloco_test.cpp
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

# The bruise and disfigure walkers over random model blocks that pass the loader's checks.
qv_fuzz(qv_chr_wounds_fuzz SOURCES tests/fuzz/chr_wounds_fuzz.cpp DEPS qv_chr qv_engine qv_core)
# The damage path with random arguments and a few frames of the reactions on the tick loop's arena.
qv_fuzz(qv_chr_damage_fuzz SOURCES tests/fuzz/chr_damage_fuzz.cpp tests/fixtures/chrtick.cpp tests/fixtures/chrstage.cpp
  tests/fixtures/tilebuilder.cpp
  DEPS qv_chr qv_engine qv_core)
if(TARGET qv_chr_damage_fuzz)
  target_include_directories(qv_chr_damage_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(qv_chr_damage_fuzz PRIVATE QV_CHRTICK_REAL_AI)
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

# Harm at a busy moment (hits, deaths and fading corpses over 100 guards) and a bruise beside a plain pass over the
# model's lists.
qv_bench(qv_chr_wounds_bench
  SOURCES bench/chr_wounds_bench.cpp tests/fixtures/chrtick.cpp tests/fixtures/chrstage.cpp tests/fixtures/tilebuilder.cpp
  DEPS qv_chr qv_engine qv_core)
if(TARGET qv_chr_wounds_bench)
  # The victims' reactions run the real AI lists.
  target_compile_definitions(qv_chr_wounds_bench PRIVATE QV_CHRTICK_REAL_AI)
endif()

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

# The animation, alarm and pad-preset commands and the conditions on characters, perception, distances, rooms and
# the world on the tick fixture, with the cutscene state, objectives, stage table and target angle wrapped.
qv_test(qv_chrai_cond_test
  SOURCES
    tests/src/game/chr/chraicommands_cond_test.cpp
    tests/fixtures/chrtick.cpp
    tests/fixtures/chrstage.cpp
    tests/fixtures/tilebuilder.cpp
  DEPS qv_chr qv_engine qv_core)
if(TARGET qv_chrai_cond_test)
  target_compile_definitions(qv_chrai_cond_test PRIVATE QV_CHRTICK_REAL_AI)
  target_link_options(qv_chrai_cond_test PRIVATE -Wl,--wrap=playerCurrentCutsceneInProgress
    -Wl,--wrap=chrGetAngleToTarget -Wl,--wrap=stageGetIndex -Wl,--wrap=objectiveGetCount -Wl,--wrap=objectiveCheck
    -Wl,--wrap=objectiveGetDifficultyBits)
endif()

# The object, door, item, weapon and hat commands on fixture characters with tagged objects and doors made by the
# test; the cheats are the stage fixture's, weapon giving and equipping recorded by the test.
qv_test(qv_chrai_obj_test
  SOURCES
    tests/src/game/chr/chraicommands_obj_test.cpp
    tests/fixtures/chrtick.cpp
    tests/fixtures/chrstage.cpp
    tests/fixtures/tilebuilder.cpp
  DEPS qv_chr qv_engine qv_core)
if(TARGET qv_chrai_obj_test)
  target_compile_definitions(qv_chrai_obj_test PRIVATE QV_CHRTICK_REAL_AI)
  target_link_options(qv_chrai_obj_test PRIVATE -Wl,--wrap=cheatIsActive)
endif()

# The sound and music commands on fixture characters; the prop-sound and music layers are the test's recorders, the
# music volume option wrapped.
qv_test(qv_chrai_sound_test
  SOURCES
    tests/src/game/chr/chraicommands_sound_test.cpp
    tests/fixtures/chrtick.cpp
    tests/fixtures/chrstage.cpp
    tests/fixtures/tilebuilder.cpp
  DEPS qv_chr qv_engine qv_core)
if(TARGET qv_chrai_sound_test)
  target_compile_definitions(qv_chrai_sound_test PRIVATE QV_CHRTICK_REAL_AI)
  target_link_options(qv_chrai_sound_test PRIVATE -Wl,--wrap=cheatIsActive -Wl,--wrap=optionsGetMusicVolume
    -Wl,--wrap=optionsSetMusicVolume)
endif()

# The cutscene, fade and title commands on fixture characters; the player's cutscene start and fades are the test's
# recorders, the cutscene state and the cutscene weapons wrapped.
qv_test(qv_chrai_cutscene_test
  SOURCES
    tests/src/game/chr/chraicommands_cutscene_test.cpp
    tests/fixtures/chrtick.cpp
    tests/fixtures/chrstage.cpp
    tests/fixtures/tilebuilder.cpp
  DEPS qv_chr qv_engine qv_core)
if(TARGET qv_chrai_cutscene_test)
  target_compile_definitions(qv_chrai_cutscene_test PRIVATE QV_CHRTICK_REAL_AI)
  target_link_options(qv_chrai_cutscene_test PRIVATE -Wl,--wrap=cheatIsActive -Wl,--wrap=playerCurrentCutsceneInProgress
    -Wl,--wrap=weaponDeleteFromChr -Wl,--wrap=weaponCreateForChr)
endif()

# The player commands on fixture characters standing for players' bodies; the gun's reasons are wrapped, the HUD
# message and countdown reasons and the orbit warp recorded by the test.
qv_test(qv_chrai_player_test
  SOURCES
    tests/src/game/chr/chraicommands_player_test.cpp
    tests/fixtures/chrtick.cpp
    tests/fixtures/chrstage.cpp
    tests/fixtures/tilebuilder.cpp
  DEPS qv_chr qv_engine qv_core)
if(TARGET qv_chrai_player_test)
  target_compile_definitions(qv_chrai_player_test PRIVATE QV_CHRTICK_REAL_AI)
  target_link_options(qv_chrai_player_test PRIVATE -Wl,--wrap=cheatIsActive -Wl,--wrap=bgunSetSightVisible
    -Wl,--wrap=bgunSetGunAmmoVisible)
endif()

# The timer, speech, quip, squad and detection commands on fixture characters with real team and squadron lists; the
# countdown, HUD queue, prop sounds and the player's gun are recorded by the test.
qv_test(qv_chrai_tactics_test
  SOURCES
    tests/src/game/chr/chraicommands_tactics_test.cpp
    tests/fixtures/chrtick.cpp
    tests/fixtures/chrstage.cpp
    tests/fixtures/tilebuilder.cpp
  DEPS qv_chr qv_engine qv_core)
if(TARGET qv_chrai_tactics_test)
  target_compile_definitions(qv_chrai_tactics_test PRIVATE QV_CHRTICK_REAL_AI)
  target_link_options(qv_chrai_tactics_test PRIVATE -Wl,--wrap=bgunGetWeaponNum)
endif()

# The mission, light, sky, object, lift and vehicle commands on the tick fixture's grid of rooms with tagged objects
# made by the test; the random draws, objectives, room lights, sky, lifts, stage end, monitors and rockets recorded.
qv_test(qv_chrai_stage_test
  SOURCES
    tests/src/game/chr/chraicommands_stage_test.cpp
    tests/fixtures/chrtick.cpp
    tests/fixtures/chrstage.cpp
    tests/fixtures/tilebuilder.cpp
  DEPS qv_chr qv_engine qv_core)
if(TARGET qv_chrai_stage_test)
  target_compile_definitions(qv_chrai_stage_test PRIVATE QV_CHRTICK_REAL_AI)
  target_link_options(qv_chrai_stage_test PRIVATE -Wl,--wrap=rngRandom -Wl,--wrap=objectiveIsAllComplete
    -Wl,--wrap=roomSetLightsOn -Wl,--wrap=roomSetLightOp -Wl,--wrap=envApplyTransitionFrac -Wl,--wrap=liftGoToStop)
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
# And perception and AI per tick: 50, 100 and 200 guards each running a combat list (detection, sight, safety, squad
# orders, distance, a quip) beside the same perception calls made directly.
# And 100 lists each running 20 door, object and sound commands a frame against 2 % of a 60 Hz frame.
qv_bench(qv_chrai_bench
  SOURCES bench/chrai_bench.cpp bench/chrai_combat_bench.cpp bench/chrai_world_bench.cpp tests/fixtures/chrtick.cpp
    tests/fixtures/chrstage.cpp
    tests/fixtures/tilebuilder.cpp
  DEPS qv_chr qv_engine qv_core)
if(TARGET qv_chrai_bench)
  target_compile_definitions(qv_chrai_bench PRIVATE QV_CHRTICK_REAL_AI)
endif()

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

# The program on the fixture stage with a guard detecting the player, judging its safety alone and with two mates,
# handing orders, saying a quip, waiting on its timer and duplicating itself, each test turned into a run to a pad.
qv_test(qv_chr_tactics_program_test SOURCES tests/src/game/chr/chr_tactics_program_test.cpp TIMEOUT 300)
if(TARGET qv_chr_tactics_program_test)
  add_dependencies(qv_chr_tactics_program_test QorvaneVell qv_romfixture_tool)
endif()

# The built program on the fixture stage with the weapon set and covers: a guard patrols, sees the player walked into
# view, takes cover out of its sight and attacks kneeling.
qv_test(qv_chr_combat_program_test SOURCES tests/src/game/chr/chr_combat_program_test.cpp TIMEOUT 300)
if(TARGET qv_chr_combat_program_test)
  add_dependencies(qv_chr_combat_program_test QorvaneVell qv_romfixture_tool)
endif()

# The program on the fixture stage drawing setup guards, one carrying a gun and wearing a hat, and one beside a
# closed door, against the numpy view reference (tests/fixtures/bodyview_ref.py).
# A simulant's spawn fade-in in the program on the fixed step, seen in captures.
qv_test(qv_chr_wounds_program_test SOURCES tests/src/game/chr/chr_wounds_program_test.cpp XVFB TIMEOUT 120)
if(TARGET qv_chr_wounds_program_test)
  add_dependencies(qv_chr_wounds_program_test QorvaneVell qv_romfixture_tool)
  target_compile_definitions(qv_chr_wounds_program_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

qv_test(qv_chr_render_program_test SOURCES tests/src/game/chr/chr_render_program_test.cpp XVFB TIMEOUT 300)
if(TARGET qv_chr_render_program_test)
  add_dependencies(qv_chr_render_program_test QorvaneVell qv_romfixture_tool)
  target_compile_definitions(qv_chr_render_program_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

# The program on the fixture stage with a shielded guard the player shoots and a guard that cloaks and uncloaks from
# its list, against the numpy view reference (tests/fixtures/bodyview_ref.py).
qv_test(qv_chr_shield_program_test SOURCES tests/src/game/chr/chr_shield_program_test.cpp XVFB TIMEOUT 300)
if(TARGET qv_chr_shield_program_test)
  add_dependencies(qv_chr_shield_program_test QorvaneVell qv_romfixture_tool)
  target_compile_definitions(qv_chr_shield_program_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

# Shield hits and cloaking on an in-memory prop tree (tests/fixtures/shieldtree.h): records, ripples, removal, the
# colour ramp against numpy, the shield's display lists; the cloak's state, upkeep, fade and its command blocks.
qv_test(qv_chr_shield_test
  SOURCES
    tests/src/game/chr/chr_shieldhit_test.cpp
    tests/src/game/chr/chr_cloak_test.cpp
  DEPS qv_chr qv_engine qv_core)
if(TARGET qv_chr_shield_test)
  target_include_directories(qv_chr_shield_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
  target_compile_definitions(qv_chr_shield_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
  # The cloak's captures project through the camera, and its sounds are recorded: both answered by the test.
  target_link_options(qv_chr_shield_test PRIVATE -Wl,--wrap=cam0f0b4d68 -Wl,--wrap=psCreate)
endif()

# Shield hits, ripples and drawing over random node trees, attached props and hit nodes.
qv_fuzz(qv_shieldhit_fuzz SOURCES tests/fuzz/shieldhit_fuzz.cpp DEPS qv_chr qv_engine qv_core)
if(TARGET qv_shieldhit_fuzz)
  target_include_directories(qv_shieldhit_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
  target_link_options(qv_shieldhit_fuzz PRIVATE -Wl,--wrap=cam0f0b4d68)
endif()

# 30 shielded characters in both passes with 20 hits and 4 cloak fades into a counting renderer, beside the counting
# pass alone.
qv_bench(qv_chr_shield_bench SOURCES bench/chr_shield_bench.cpp DEPS qv_chr qv_engine qv_core)
if(TARGET qv_chr_shield_bench)
  target_link_options(qv_chr_shield_bench PRIVATE -Wl,--wrap=cam0f0b4d68)
endif()

# The program on the fixture stage with its mission, the background list playing the story step: a camera animation
# with the player's body in view, the door to the next room opened, a save-file flag set, the objective completed
# and the stage ended with the player in the doorway.
qv_test(qv_chrai_story_program_test SOURCES tests/src/game/chr/chraicommands_story_program_test.cpp XVFB TIMEOUT 300)
if(TARGET qv_chrai_story_program_test)
  add_dependencies(qv_chrai_story_program_test QorvaneVell qv_romfixture_tool)
endif()

# The program on the fixture stage with a hover car lapping the path its list gives it and a chopper arming and firing
# rockets from its list.
qv_test(qv_chrai_vehicle_program_test SOURCES tests/src/game/chr/chraicommands_vehicle_program_test.cpp XVFB TIMEOUT 300)
if(TARGET qv_chrai_vehicle_program_test)
  add_dependencies(qv_chrai_vehicle_program_test QorvaneVell qv_romfixture_tool)
endif()
