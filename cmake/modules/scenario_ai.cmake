# AI graph gates I: the gate protocol (node checks, source and table checks,
# failure reports, branches, shared executors), the runtime references with
# character provenance and the catalog ids, and the gates of basic motion,
# character lifecycle and combat. Its own library: the scenario library's
# tests link without the character and prop operations the gates call.
qv_library(qv_scenario_ai APP
  SOURCES
    port/src/scenario/scenario_source_ai.cpp
    port/src/scenario/scenario_source_ai_refs.cpp
    port/src/scenario/scenario_source_ai_catalog.cpp
    port/src/scenario/scenario_source_ai_exec.cpp
    port/src/scenario/scenario_source_ai_gates.cpp
    port/src/scenario/scenario_source_ai_gates_pads.cpp
    port/src/scenario/scenario_source_ai_gates_sight.cpp
    port/src/scenario/scenario_source_ai_spatial.cpp
    port/src/scenario/scenario_source_ai_state.cpp
    port/src/scenario/scenario_source_ai_gates_lists.cpp
    # STANDIN (weak): the character actions and queries, chopper modes, gun damage, paths, teams and prop sounds.
    port/src/scenario/scenario_source_ai_standins.cpp)
if(TARGET qv_scenario_ai)
  target_include_directories(qv_scenario_ai PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
endif()

# The protocol, the references and the 22 gates on a world of the game's own records, after a real activation of a
# generated package whose AI lists the setup compiler builds and the python assembler checks; the character,
# vehicle, sound and object operations are recording fakes.
qv_test(qv_scenario_ai_test
  SOURCES
    tests/port/src/scenario/scenario_source_ai_test.cpp
    tests/port/src/scenario/scenario_source_ai_refs_test.cpp
    tests/port/src/scenario/scenario_source_ai_catalog_test.cpp
    tests/port/src/scenario/scenario_source_ai_exec_test.cpp
    tests/port/src/scenario/scenario_source_ai_gates_test.cpp
    tests/fixtures/ai_gate_fakes.cpp
    tests/fixtures/ai_gate_world.cpp
    tests/port/src/catalog/catalog_svc_fake.cpp
  DEPS qv_scenario_ai qv_scenario_level qv_scenario_setup qv_scenario qv_chr qv_romimport qv_core qv_engine
  LIBS qv_romfixture ZLIB::ZLIB nlohmann_json::nlohmann_json)
if(TARGET qv_scenario_ai_test)
  target_include_directories(qv_scenario_ai_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/tests/port/src)
  target_compile_definitions(qv_scenario_ai_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

# Random lists of the gated commands over random worlds with the graph active: no handled command stands still,
# nothing reads outside a list or a table.
qv_fuzz(qv_scenario_ai_fuzz SOURCES tests/fuzz/scenario_ai_fuzz.cpp tests/fixtures/ai_gate_fakes.cpp
  tests/fixtures/ai_gate_world.cpp tests/fixtures/ai_gate_squad_fakes.cpp tests/fixtures/ai_gate_object_fakes.cpp
  DEPS qv_scenario_ai qv_scenario qv_chr qv_romimport qv_core qv_engine)
if(TARGET qv_scenario_ai_fuzz)
  target_include_directories(qv_scenario_ai_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()

# 60 characters x 20 gated commands a frame over a 1,500-command setup with 2,000 tags, active against inactive and
# against 2% of a 60 Hz frame; and over 15,000 commands. The character operations are the character library's own,
# on both sides, not the recording fakes.
qv_bench(qv_scenario_ai_bench SOURCES bench/scenario_ai_bench.cpp bench/scenario_ai_squad_bench.cpp
  tests/fixtures/ai_gate_world.cpp
  DEPS qv_scenario_ai qv_scenario qv_chr qv_audio qv_romimport qv_core qv_engine)
if(TARGET qv_scenario_ai_bench)
  target_include_directories(qv_scenario_ai_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/bench)
  # The benchmark counts the character and vehicle operations both its runs perform (its __wrap_ definitions).
  set(_ops chrTryStop chrTryKneel chrTrySurrender chrFadeOut chrTrySidestep chrTryJumpOut chrTryRunSideways
    chrTryAttackWalk chrTryAttackRun chrTryAttackRoll chrTryAttackStand chrTryAttackKneel chrTryAttackLie
    chrTryModifyAttack chrFaceEntity chrConsiderGrenadeThrow chrDamageByImpact chrDropItem chopperStop chopperAttack
    # and those of the pads, cover, squad and perception commands (bench/scenario_ai_squad_bench.cpp)
    chrGoToPad chrSetPadPreset chrSetChrPreset chrAssignCoverByCriteria chrGoToCover chrCheckCoverOutOfSight
    coverSetInUse chrGoToTarget chrIsHearingTarget chrSawTargetRecently chrSawInjury chrIsInTargetsFovX)
  list(TRANSFORM _ops PREPEND "LINKER:--wrap=")
  target_link_options(qv_scenario_ai_bench PRIVATE ${_ops})
endif()

# The recording fakes stand in for the character actions the character library now holds for real: the fakes,
# linked first, win.
foreach(t qv_scenario_ai_test qv_scenario_ai_fuzz)
  if(TARGET ${t})
    target_link_options(${t} PRIVATE -Wl,--allow-multiple-definition)
  endif()
endforeach()

# AI graph gates II, spatial and distance perception and character lifecycle and state: their rows and the
# differential run through the character library's handlers, the perception and state queries answering what a
# row sets (wrapped, so a test that sets nothing gets the library's own answers).
if(TARGET qv_scenario_ai_test)
  target_sources(qv_scenario_ai_test PRIVATE
    tests/port/src/scenario/scenario_source_ai_spatial_test.cpp
    tests/port/src/scenario/scenario_source_ai_state_test.cpp
    tests/fixtures/ai_gate_senses.cpp)
  set(_senses chrHasLosToPos chrIsTargetAimingAtMe chrResetNearMiss chrGetAngleToTarget chrIsTargetInFov
    chrIsVerticalAngleToTargetWithin chrIsInTargetsFovX chrGetDistanceToTarget chrGetDistanceToPad
    chrGetDistanceFromTargetToPad chrSetChrPresetToAnyChrNearSelf chrGetPadRoom bgRoomIsOnscreen chrIsStopped
    chrCheckCanSeeTarget chrIsDead chrGetNumArghs chrGetNumCloseArghs chrGetShield)
  list(TRANSFORM _senses PREPEND "LINKER:--wrap=")
  target_link_options(qv_scenario_ai_test PRIVATE ${_senses})
endif()

# A test on the AI gate world: its own sources, then the gate fakes (in this order for the linker), the AI
# scenario libraries and the character library's handlers; WRAP names the functions the test wraps.
function(qv_scenario_ai_gate_test name)
  cmake_parse_arguments(G "" "" "SOURCES;WRAP" ${ARGN})
  qv_test(${name}
    SOURCES
      ${G_SOURCES}
      tests/fixtures/ai_gate_squad_fakes.cpp
      tests/fixtures/ai_gate_fakes.cpp
      tests/fixtures/ai_gate_world.cpp
      tests/port/src/catalog/catalog_svc_fake.cpp
    DEPS qv_scenario_ai qv_scenario_level qv_scenario_setup qv_scenario qv_chr qv_romimport qv_core qv_engine
    LIBS qv_romfixture ZLIB::ZLIB nlohmann_json::nlohmann_json)
  if(TARGET ${name})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/port/src
      ${CMAKE_SOURCE_DIR}/tests/port/src ${CMAKE_SOURCE_DIR}/tests/fixtures)
    target_compile_definitions(${name} PRIVATE QV_PYTHON3="${QV_PYTHON3}")
    set(wraps)
    foreach(fn IN LISTS G_WRAP)
      list(APPEND wraps LINKER:--wrap=${fn})
    endforeach()
    target_link_options(${name} PRIVATE -Wl,--allow-multiple-definition ${wraps})
  endif()
endfunction()

# AI graph gates II, first half: the gates of pads, paths, cover and squads and of target movement, perception and
# alarm, run through the character library's handlers on the gate world; the cover, path, squad, movement and
# perception operations are recording fakes besides those of the first gates.
qv_scenario_ai_gate_test(qv_scenario_ai_squad_test
  SOURCES
    tests/port/src/scenario/scenario_source_ai_gates_pads_test.cpp
    tests/port/src/scenario/scenario_source_ai_gates_sight_test.cpp)

# The program on the fixture stage's package with its level graph active and scenario sources strict: a character
# runs every spatial and distance perception and character lifecycle and state condition once; each note once.
qv_test(qv_scenario_ai_conditions_program_test
  SOURCES tests/port/src/scenario/scenario_ai_conditions_program_test.cpp
  XVFB TIMEOUT 600)
if(TARGET qv_scenario_ai_conditions_program_test)
  add_dependencies(qv_scenario_ai_conditions_program_test QorvaneVell qv_romfixture_tool)
endif()

# 60 characters x 20 gated perception and state conditions a frame, active against inactive and against 2% of a
# 60 Hz frame, on the character library's own queries.
if(TARGET qv_scenario_ai_bench)
  target_sources(qv_scenario_ai_bench PRIVATE bench/scenario_ai_conditions_bench.cpp)
endif()

# The program on the fixture stage's package with its level graph active and scenario sources strict: a character
# runs every pad, path, cover, squad, target movement and perception command once; each note once. A jog to the pad
# count warns and runs on, and under strictness ends the program.
qv_test(qv_scenario_ai_squad_program_test
  SOURCES tests/port/src/scenario/scenario_ai_squad_program_test.cpp
  XVFB TIMEOUT 600)
if(TARGET qv_scenario_ai_squad_program_test)
  add_dependencies(qv_scenario_ai_squad_program_test QorvaneVell qv_romfixture_tool)
endif()

# AI graph gates III, random, print, no-operations and the special lists: rows through the character library's
# handlers on the gate world, and the same calls and offsets as the legacy path.
qv_scenario_ai_gate_test(qv_scenario_ai_lists_test
  SOURCES
    tests/port/src/scenario/scenario_source_ai_gates_lists_test.cpp)

# AI graph gates III, character properties and inventory: the property copy, the outright kill, the target-is-player
# test and the autogun team, their rows and the differential through the character library's handlers.
if(TARGET qv_scenario_ai)
  target_sources(qv_scenario_ai PRIVATE port/src/scenario/scenario_source_ai_gates_props.cpp)
endif()
qv_scenario_ai_gate_test(qv_scenario_ai_props_test
  SOURCES
    tests/port/src/scenario/scenario_source_ai_gates_props_test.cpp)

# AI graph gates III, character stats and flags: the gates, and their rows and differential run through the
# character library's handlers on the gate world (the shield cheat answering what a row sets).
if(TARGET qv_scenario_ai)
  target_sources(qv_scenario_ai PRIVATE port/src/scenario/scenario_source_ai_gates_flags.cpp)
endif()
qv_scenario_ai_gate_test(qv_scenario_ai_flags_test
  SOURCES
    tests/port/src/scenario/scenario_source_ai_gates_flags_test.cpp
  WRAP cheatIsActive)

# AI graph gates III, doors, lifts and environment: door modes, states and locks, lifts, rain, snow, the alternative
# sky, the wind, room flags, the environment switch, the cutscene characters and the target distance, through the
# character library's handlers on the gate world; the door, lift, weather, sky, room light and environment sound
# operations are recording fakes and the target distance is wrapped.
if(TARGET qv_scenario_ai)
  target_sources(qv_scenario_ai PRIVATE port/src/scenario/scenario_source_ai_gates_env.cpp)
endif()
qv_scenario_ai_gate_test(qv_scenario_ai_env_test
  SOURCES
    tests/port/src/scenario/scenario_source_ai_gates_env_test.cpp
    tests/fixtures/ai_gate_env_fakes.cpp
  WRAP chrGetDistanceToTarget2)

# AI graph gates III, object interaction and animation: the activation test, using, destroying, dropping, giving and
# moving objects, the character animation and the surprises, through the character library's handlers on the gate
# world; the object, inventory, animation and surprise operations are recording fakes and the animation catalog is
# wrapped.
if(TARGET qv_scenario_ai)
  target_sources(qv_scenario_ai PRIVATE port/src/scenario/scenario_source_ai_gates_objects.cpp)
endif()
qv_scenario_ai_gate_test(qv_scenario_ai_objects_test
  SOURCES
    tests/port/src/scenario/scenario_source_ai_gates_objects_test.cpp
    tests/fixtures/ai_gate_object_fakes.cpp
  WRAP s_aiGraphResolveAnimationCatalogId)

# AI graph gates III, rooms, carried objects, weapons and the alarm: the room, target room, carried object, thrown
# and equipped weapon, unclaimed gun and healthy object conditions and the three alarm commands, through the
# character library's handlers on the gate world; the pad room, pad distance, inventory, held weapon and alarm
# start answer what a row sets (wrapped), the landed weapon and the alarm are recording fakes.
if(TARGET qv_scenario_ai)
  target_sources(qv_scenario_ai PRIVATE port/src/scenario/scenario_source_ai_gates_rooms.cpp)
endif()
qv_scenario_ai_gate_test(qv_scenario_ai_rooms_test
  SOURCES
    tests/port/src/scenario/scenario_source_ai_gates_rooms_test.cpp
    tests/fixtures/ai_gate_room_fakes.cpp
  WRAP chrGetPadRoom chrGetDistanceToPad invHasProp bgunGetWeaponNum chrTryStartAlarm)

# AI graph gates III, guns, auto-walk, object rooms, inventories and lights: going to, testing and taking back the
# gun on the floor, a player's auto-walk, an object's room, removing a weapon, clearing the inventories, letting go
# and grabbing, and a room's lights, through the character library's handlers on the gate world; the movement,
# player, inventory, grab and light operations are recording fakes.
if(TARGET qv_scenario_ai)
  target_sources(qv_scenario_ai PRIVATE port/src/scenario/scenario_source_ai_gates_guns.cpp)
endif()
qv_scenario_ai_gate_test(qv_scenario_ai_guns_test
  SOURCES
    tests/port/src/scenario/scenario_source_ai_gates_guns_test.cpp
    tests/fixtures/ai_gate_gun_fakes.cpp)

# The program on the fixture stage's package with its level graph active and scenario sources strict, on the fixed
# step: a door, a lift, an autogun, a chopper, crates and two characters, the first running every room, object,
# animation, list, alarm, stat, flag, door, lift, environment, gun, property, walking, perception and inventory
# command once; each note once. A lift stop of 4 warns and runs on, and under strictness ends the program.
qv_test(qv_scenario_ai_gates3_program_test
  SOURCES tests/port/src/scenario/scenario_ai_gates3_program_test.cpp
  XVFB TIMEOUT 600)
if(TARGET qv_scenario_ai_gates3_program_test)
  add_dependencies(qv_scenario_ai_gates3_program_test QorvaneVell qv_romfixture_tool)
endif()

# 60 characters x 20 gated room, list, random, flag and cutscene-character commands a frame over 200 characters, the
# eyespy walk among them, active against inactive and against 2% of a 60 Hz frame, on the character library's own
# handlers.
if(TARGET qv_scenario_ai_bench)
  target_sources(qv_scenario_ai_bench PRIVATE bench/scenario_ai_gates3_bench.cpp)
endif()

# AI graph gates IV, safety and detection, miscellaneous branches and effects: the two safety scores, the enemy
# searches over the eight teams, the target's movement, squadrons, natural animations, heights, the sound timer and
# the assorted effects, run through the character library's handlers on the gate world.
if(TARGET qv_scenario_ai)
  target_sources(qv_scenario_ai PRIVATE port/src/scenario/scenario_source_ai_gates_safety.cpp)
endif()
qv_scenario_ai_gate_test(qv_scenario_ai_safety_test
  SOURCES
    tests/port/src/scenario/scenario_source_ai_gates_safety_test.cpp
  WRAP chrIsDead chrGetNumArghs chrIsVerticalAngleToTargetWithin s_aiGraphResolveAnimationCatalogId
    chrCheckCanSeeTarget chrTryPunch chrTrySkJump chrAvoid chrDrZudedoEmitSparks playerSurroundWithExplosions
    chopperFireRocket titleIsChangingMode titleExit titleInitFromAiCmd)

# AI graph gates IV, quips, shuffles, attack orders and character stats: a character's quip, the staff lines, the two
# placement shuffles, the attack of an amount, morale, alertness (own, another character's, the squadron's), senses,
# grenade probability, the character number and the maximum damage, through the character library's handlers on the
# gate world; the attack, vehicle damage, prop sound and subtitles are recording fakes, the view distance cheat and
# the audio and text catalogs answer what a row sets (wrapped).
if(TARGET qv_scenario_ai)
  target_sources(qv_scenario_ai PRIVATE port/src/scenario/scenario_source_ai_gates_stats.cpp)
endif()
qv_scenario_ai_gate_test(qv_scenario_ai_stats_test
  SOURCES
    tests/port/src/scenario/scenario_source_ai_gates_stats_test.cpp
    tests/fixtures/ai_gate_stat_fakes.cpp
  WRAP cheatIsActive s_aiGraphResolveAudioCatalogId s_aiGraphResolveLangTextCatalogId)
if(TARGET qv_scenario_ai_fuzz)
  target_sources(qv_scenario_ai_fuzz PRIVATE tests/fixtures/ai_gate_stat_fakes.cpp)
endif()

# AI graph gates IV, intent and status: orders, actions and the squad's, listening, talking, injuries, a player's
# ammunition, targets, the preset's team and the race, through the character library's handlers on the gate world;
# the prop preset's sight, removal and height, the target and the character presets near the running character or a
# pad, the danger test, a chopper's weapons and a hoverbot's next step. The ammunition count (recorded with the player
# that was current), the preset's sight and bounds, the preset pickers, the vehicle's target, the danger test and the
# arming answer what a row sets (wrapped).
if(TARGET qv_scenario_ai)
  target_sources(qv_scenario_ai PRIVATE port/src/scenario/scenario_source_ai_gates_intent.cpp)
endif()
qv_scenario_ai_gate_test(qv_scenario_ai_intent_test
  SOURCES
    tests/port/src/scenario/scenario_source_ai_gates_intent_test.cpp
    tests/port/src/scenario/scenario_source_ai_gates_prop_target_test.cpp
    tests/port/src/scenario/scenario_source_ai_gates_vehicle_test.cpp
  WRAP bgunGetAmmoCount chrIsPropPresetBlockingSightToTarget propGetBbox chrSetChrPresetToChrNearSelf
    chrSetChrPresetToChrNearPad chopperSetTarget chrDetectDangerousObject chopperSetArmed)

# AI graph gates IV, mission globals, quadrant presets and devices: the objective, difficulty, stage time, stage
# number, player, kill and knock-out conditions, killing the main player, the two quadrant presets, the pounce state,
# the training computer and a player's device, through the character library's handlers on the gate world; the
# objective, stage loop, statistics, training, device and quadrant routines are fakes (wrapped).
if(TARGET qv_scenario_ai)
  target_sources(qv_scenario_ai PRIVATE port/src/scenario/scenario_source_ai_gates_mission.cpp)
endif()
qv_scenario_ai_gate_test(qv_scenario_ai_mission_test
  SOURCES
    tests/port/src/scenario/scenario_source_ai_gates_mission_test.cpp
    tests/fixtures/ai_gate_mission_fakes.cpp
  WRAP objectiveGetCount objectiveCheck objectiveGetDifficultyBits objectiveIsAllComplete lvGetDifficulty
    lvGetStageTimeInSeconds mainGetStageNum mpstatsGetTotalKnockoutCount dtGetData currentPlayerGetDeviceState
    func0f04a4ec chrSetPadPresetToWaypointWithinTargetQuadrant)

# The program on the fixture stage's package and its mission with the level and mission graphs active and scenario
# sources strict, on the fixed step: two characters, a chopper and crates, the first running every intent, prop
# target, vehicle, safety, detection, branch, effect, quip, shuffle, stat, mission, quadrant and device command once,
# the chopper its own; each note once. A set_target with flags warns and runs on, and under strictness ends the
# program.
qv_test(qv_scenario_ai_gates4_program_test
  SOURCES tests/port/src/scenario/scenario_ai_gates4_program_test.cpp
  XVFB TIMEOUT 600)
if(TARGET qv_scenario_ai_gates4_program_test)
  add_dependencies(qv_scenario_ai_gates4_program_test QorvaneVell qv_romfixture_tool)
endif()

# The program on the fixture stage's package with its level graph active and scenario sources strict, on the fixed
# step: two characters, a chopper, a helicopter, a monitor, a door and crates, the first running every speech, sound,
# music, player weapon, cutscene, control, spawning, lifecycle, teleport, presentation, model part, object health,
# timer, countdown, savefile flag and HUD message command once and then end_level, the vehicles their own; each note
# once.
qv_test(qv_scenario_ai_gates5_program_test
  SOURCES tests/port/src/scenario/scenario_ai_gates5_program_test.cpp
  XVFB TIMEOUT 600)
if(TARGET qv_scenario_ai_gates5_program_test)
  add_dependencies(qv_scenario_ai_gates5_program_test QorvaneVell qv_romfixture_tool)
endif()

# 60 characters x detect_enemy over eight teams with a line of sight, say_quip and if_safety_less_than a frame,
# active against inactive and against 2% of a 60 Hz frame, on the character library's own handlers.
if(TARGET qv_scenario_ai_bench)
  target_sources(qv_scenario_ai_bench PRIVATE bench/scenario_ai_gates4_bench.cpp)
endif()

# AI graph gates of spawning and equipment: a character spawned at a pad or beside another, a weapon and a hat for the
# running character, a monitor's image, an object's animation and a door opened at once, through the character
# library's handlers on the gate world; the weapon, hat, screen, door tile and portal operations are recording fakes
# of the test, and the spawns, the AI list look-up, the model animation calls, the body, head, animation, model and
# weapon catalogs, the cheats and the difficulty answer what the test sets (wrapped).
if(TARGET qv_scenario_ai)
  target_sources(qv_scenario_ai PRIVATE port/src/scenario/scenario_source_ai_gates_spawn.cpp)
endif()
qv_scenario_ai_gate_test(qv_scenario_ai_spawn_test
  SOURCES
    tests/port/src/scenario/scenario_source_ai_gates_spawn_test.cpp
    tests/fixtures/ai_gate_object_fakes.cpp
  WRAP s_aiGraphResolveModelCatalogId s_aiGraphResolveWeaponCatalogId cheatIsActive lvGetDifficulty
    s_aiGraphResolveBodyCatalogId s_aiGraphResolveHeadCatalogId s_aiGraphResolveAnimationCatalogId chrSpawnAtPad
    chrSpawnAtChr ailistFindById modelmgrInstantiateAnim animInit modelSetAnimation modelSetAnimScale
    bgGetStageTranslationThing)

# AI graph gates V, the running character's or chopper's timer: restart, reset, pause and resume, and the stopped,
# past-random and past-value tests, their rows and differential through the character library's handlers on the gate
# world; the chopper's timer is a fake of the test.
if(TARGET qv_scenario_ai)
  target_sources(qv_scenario_ai PRIVATE port/src/scenario/scenario_source_ai_gates_timers.cpp)
endif()
qv_scenario_ai_gate_test(qv_scenario_ai_timers_test
  SOURCES
    tests/port/src/scenario/scenario_source_ai_gates_timers_test.cpp)

# AI graph gates V, the stage's countdown timer (shown, hidden, set, stopped, started and tested) and the save file's
# flags (set, unset and tested), their rows and differential through the character library's handlers on the gate
# world; the countdown is a recording fake of the test.
if(TARGET qv_scenario_ai)
  target_sources(qv_scenario_ai PRIVATE port/src/scenario/scenario_source_ai_gates_countdown.cpp)
endif()
qv_scenario_ai_gate_test(qv_scenario_ai_countdown_test
  SOURCES
    tests/port/src/scenario/scenario_source_ai_gates_countdown_test.cpp)

# AI graph gates V, the AI sound channels: playing and assigning a sound, muting a channel, a channel's volume (given
# or by distance) and the free-channel and volume tests, speech with its subtitle, sounds tied to an object, a
# character or a pad, the sound played from a tagged object and the temporary primary track, their rows and
# differential through the character library's handlers on the gate world; the prop sound player is a recording
# fake, the channel services, the subtitle, the sound filter, the track and the sound, text and music catalogs answer
# what a row sets (wrapped).
if(TARGET qv_scenario_ai)
  target_sources(qv_scenario_ai PRIVATE port/src/scenario/scenario_source_ai_gates_audio.cpp)
endif()
qv_scenario_ai_gate_test(qv_scenario_ai_audio_test
  SOURCES
    tests/port/src/scenario/scenario_source_ai_gates_audio_test.cpp
    tests/fixtures/ai_gate_stat_fakes.cpp
  WRAP psMuteChannel psIsChannelFree psModify psCalculateVolumeFromDistance psGetVolume
    s_aiGraphResolveSpeechAudioSourceId
    hudmsgCreateAsSubtitle sndIsFiltered musicStartTemporaryPrimary s_aiGraphResolveLangTextCatalogId
    s_aiGraphResolveMusicCatalogId)

# AI graph gates of the players' weapon state: the weapon a player draws, a player's forced speed, the players'
# invincibility set and tested, the no-gun test, a held weapon's deletion and a character's shot-list trigger, their
# rows and differential through the character library's handlers on the gate world; the gun operations are recording
# fakes.
if(TARGET qv_scenario_ai)
  target_sources(qv_scenario_ai PRIVATE port/src/scenario/scenario_source_ai_gates_player_weapons.cpp)
endif()
qv_scenario_ai_gate_test(qv_scenario_ai_player_weapons_test
  SOURCES
    tests/port/src/scenario/scenario_source_ai_gates_player_weapons_test.cpp
    tests/fixtures/ai_gate_gun_fakes.cpp)

# AI graph gates V, a player's teleport: starting or ending it and the full-white test, and a character's cutscene
# weapons, their rows and differential through the character library's handlers on the gate world; the audio catalog
# answers what the test sets (wrapped), the weapon operations and models are recording fakes of the test.
if(TARGET qv_scenario_ai)
  target_sources(qv_scenario_ai PRIVATE port/src/scenario/scenario_source_ai_gates_teleport.cpp)
endif()
qv_scenario_ai_gate_test(qv_scenario_ai_teleport_test
  SOURCES
    tests/port/src/scenario/scenario_source_ai_gates_teleport_test.cpp
  WRAP s_aiGraphResolveAudioCatalogId)

# AI graph gates V, model parts and object health: a character's same-floor distance to a pad, the clearing of
# references to a character, a character's and an object's model parts, an object's health tested and set, a special
# death animation and the room to search, their rows and differential through the character library's handlers on
# the gate world; the distance, reference, part and catalog operations answer what a row sets (wrapped).
if(TARGET qv_scenario_ai)
  target_sources(qv_scenario_ai PRIVATE port/src/scenario/scenario_source_ai_gates_parts.cpp)
endif()
qv_scenario_ai_gate_test(qv_scenario_ai_parts_test
  SOURCES
    tests/port/src/scenario/scenario_source_ai_gates_parts_test.cpp
  WRAP chrGetSameFloorDistanceToPad chrClearReferences chrToggleModelPart
    s_aiGraphResolveSpecialDeathAnimationCatalogIds)

# AI graph gates V, the music: the interrupting music by reason, isolated, default, cutscene and temporary ambient
# tracks, and the music queue and co-op tests, their rows and differential through the character library's handlers
# on the gate world; the music layer is a recording fake, the music catalog answers what a row sets (wrapped).
if(TARGET qv_scenario_ai)
  target_sources(qv_scenario_ai PRIVATE port/src/scenario/scenario_source_ai_gates_music.cpp)
endif()
qv_scenario_ai_gate_test(qv_scenario_ai_music_test
  SOURCES
    tests/port/src/scenario/scenario_source_ai_gates_music_test.cpp
  WRAP s_aiGraphResolveMusicCatalogId)

# AI graph gates V, cutscenes and player control: the level's and the cutscene's end, the warps to a pad, a tag and an
# orbit, the camera animation that waits for the player's body, the cutscene tests, control taken and given back,
# the fades and the warp latch, their rows and differential through the character library's handlers on the gate
# world; the player, gun, HUD and countdown operations are recording fakes of the test, the cutscene state, the
# debug switch and the animation catalog answer what a row sets (wrapped).
if(TARGET qv_scenario_ai)
  target_sources(qv_scenario_ai PRIVATE port/src/scenario/scenario_source_ai_gates_cutscene.cpp)
endif()
qv_scenario_ai_gate_test(qv_scenario_ai_cutscene_test
  SOURCES
    tests/port/src/scenario/scenario_source_ai_gates_cutscene_test.cpp
  WRAP playerCurrentCutsceneInProgress playerAnyCutsceneInProgress playerAnyCutsceneSkipRequested debugAllowEndLevel
    s_aiGraphResolveAnimationCatalogId)

# AI graph gates V, a cutscene's presentation: the screen fade and its test, a character's HUD part and cutscene
# firing, the passive gun mode and a portal's flags, their rows and differential through the character library's
# handlers on the gate world; the fade, gun mode, HUD part and firing operations are recording fakes of the test and
# the legacy path's portal count answers what a row sets (wrapped).
if(TARGET qv_scenario_ai)
  target_sources(qv_scenario_ai PRIVATE port/src/scenario/scenario_source_ai_gates_presentation.cpp)
endif()
qv_scenario_ai_gate_test(qv_scenario_ai_presentation_test
  SOURCES
    tests/port/src/scenario/scenario_source_ai_gates_presentation_test.cpp
  WRAP bgGetNumPortals)

# AI graph gates V, HUD messages and vehicles: a message for the HUD player, the middle message or clearing them
# all, a truck's or hover vehicle's path and the vehicles' and rotor's speeds, their rows and differential through
# the character library's handlers on the gate world; the HUD messages are recording fakes, the text catalog answers
# what the test sets (wrapped).
if(TARGET qv_scenario_ai)
  target_sources(qv_scenario_ai PRIVATE port/src/scenario/scenario_source_ai_gates_hud.cpp)
endif()
qv_scenario_ai_gate_test(qv_scenario_ai_hud_test
  SOURCES
    tests/port/src/scenario/scenario_source_ai_gates_hud_test.cpp
    tests/fixtures/ai_gate_stat_fakes.cpp
    tests/fixtures/ai_gate_hud_fakes.cpp
  WRAP s_aiGraphResolveLangTextCatalogId)
if(TARGET qv_scenario_ai_fuzz)
  target_sources(qv_scenario_ai_fuzz PRIVATE tests/fixtures/ai_gate_hud_fakes.cpp)
endif()

# AI graph gates V, the characters' and objects' lifecycle: a clone with its weapons and hat, characters and objects
# enabled and disabled, a move to a pad or beside a character, a team, damage and healing, the preset animations and
# the portal distance and reposition tests, their rows and differential through the character library's handlers on
# the gate world; the spawns, weapons, hats, prop and character operations are recording fakes of the test, and the
# body, model, weapon and animation catalogs answer what the test sets (wrapped).
if(TARGET qv_scenario_ai)
  target_sources(qv_scenario_ai PRIVATE port/src/scenario/scenario_source_ai_gates_lifecycle.cpp)
endif()
qv_scenario_ai_gate_test(qv_scenario_ai_lifecycle_test
  SOURCES
    tests/port/src/scenario/scenario_source_ai_gates_lifecycle_test.cpp
    tests/fixtures/ai_gate_object_fakes.cpp
  WRAP s_aiGraphResolveBodyCatalogId s_aiGraphResolveModelCatalogId s_aiGraphResolveWeaponCatalogId
    s_aiGraphResolveAnimationCatalogId chrSpawnAtChr ailistFindById chrsGetNextUnusedChrnum chrSetChrnum propEnable
    chr0f0220ac chrMoveToPos chrGetInverseTheta chrResolvePadId chrDamageByMisc weaponIsOneHanded rngRandom
    func0f0056f4 chr0f01f264 playerInitEyespy)
# The fuzz target's fakes of the spawn, equipment, screen, door, move, damage, room and eyespy operations these gates
# and those of spawning call.
if(TARGET qv_scenario_ai_fuzz)
  target_sources(qv_scenario_ai_fuzz PRIVATE tests/fixtures/ai_gate_spawn_fakes.cpp)
endif()

# 60 characters x 20 gated sound and timer commands a frame over 200 characters, and 20 spawns and clones a frame,
# each with its catalog checks, active against inactive and against 2% of a 60 Hz frame, on the character library's
# own handlers and the prop sound player's channels; the sound device's start and the spawns are counted on both
# sides (the __wrap_ definitions of the benchmark), a spawn handing back one of 20 prepared characters.
if(TARGET qv_scenario_ai_bench)
  target_sources(qv_scenario_ai_bench PRIVATE bench/scenario_ai_gates5_bench.cpp)
  target_link_options(qv_scenario_ai_bench PRIVATE LINKER:--wrap=chrSpawnAtPad LINKER:--wrap=chrSpawnAtChr
    LINKER:--wrap=snd00010718)
  target_link_libraries(qv_scenario_ai_bench PRIVATE qv_effects)
endif()
