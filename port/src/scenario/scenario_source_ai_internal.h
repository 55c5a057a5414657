#ifndef QV_SCENARIO_SOURCE_AI_INTERNAL_H
#define QV_SCENARIO_SOURCE_AI_INTERNAL_H
/*
 * The gate protocol and the runtime references shared by the AI graph gates
 * (port/src/scenario/scenario_source_ai*.cpp).
 *
 * Protocol (scenario_source_ai.cpp): the failure report, the node checks of
 * every command family, the counters of the source-derived run-time tables,
 * the source and table checks, the branch and the executors several gates
 * share. References (scenario_source_ai_refs.cpp): character provenance and
 * the character, vehicle, tag, lift, path and player resolvers. Catalog ids
 * (scenario_source_ai_catalog.cpp): the game's numbers turned into catalog
 * ids for the note lines. Executors of the references
 * (scenario_source_ai_exec.cpp): go to pad, cover search, the safety score,
 * rooms on screen, suspicious items, quips and the teleport sound.
 *
 * Results follow one convention: a check that "passes" returns 1; a failed
 * check reports through s_aiGraphRuntimeFailure (fatal under scenario
 * source strictness, else a warning) and returns its row's failure value:
 * the failure's 1 (go on with the reference as resolved), 0 (refused) or -1.
 */
#include "scenario_source_runtime.h"
#include "game/chr.h"
#include "game/setup.h"
#include "lib/vars.h"

#ifdef __cplusplus
extern "C" {
#endif

struct player;
struct tag;

// [SECTION] failure reports and notes (scenario_source_ai.cpp)

s32 s_aiGraphRuntimeFailure(const char *action, const char *reason);
/* Formats the reason into a buffer of cut characters (96 or 128) and reports it. */
s32 s_aiGraphRuntimeFailuref(const char *action, size_t cut, const char *format, ...)
		__attribute__((format(printf, 3, 4)));
/* The graph state's AI lists path, the text of every note's source= key. */
static inline const char *s_aiGraphAiListsPath(void)
{
	return s_ActiveScenarioGraphs.ai_lists_path;
}
/* 1 when a source path is bound (its first character is not zero). Inline, as the checks below: every gate asks
 * several of them on every command. */
static inline s32 s_aiGraphSourcePresent(const char *path)
{
	return path && path[0] != '\0';
}
/* Writes the note line (level note) when *logged is 0, then sets it. */
void s_aiGraphNoteOnce(s32 *logged, const char *format, ...) __attribute__((format(printf, 2, 3)));
/* The same, with the flag tested before the arguments are passed: gates run it on every command. */
#define QV_AI_NOTE_ONCE(logged, ...)                   \
	do {                                               \
		s32 *qv_logged_ = (logged);                    \
		if (qv_logged_ && !*qv_logged_) {              \
			s_aiGraphNoteOnce(qv_logged_, __VA_ARGS__); \
		}                                              \
	} while (0)

// [SECTION] node checks (scenario_source_ai.cpp): 0 inactive, 1 ready, else the family's failure value

s32 s_aiGraphRequireBasicMotionNode(const char *action, s32 node_count);
s32 s_aiGraphRequireCharacterLifecycleNode(const char *action, s32 node_count);
s32 s_aiGraphRequireCombatNode(const char *kind, const char *action, s32 node_count);
s32 s_aiGraphRequireTargetMovementNode(const char *action, s32 node_count);
s32 s_aiGraphRequirePerceptionAlarmNode(const char *kind, const char *name, s32 node_count);
s32 s_aiGraphRequireObjectInteractionNode(const char *action, s32 node_count, s32 require_pads);
s32 s_aiGraphRequireAnimationNode(const char *action, s32 node_count);
s32 s_aiGraphRequireRandomControlNode(const char *kind, const char *action, s32 node_count);
s32 s_aiGraphRequireDebugNoOpNode(const char *action, s32 node_count);
s32 s_aiGraphRequireListControlNode(const char *action, s32 node_count);
s32 s_aiGraphRequireCharacterConditionNode(const char *action, s32 node_count);
s32 s_aiGraphRequirePropPresetTargetNode(const char *kind, const char *action, s32 node_count, s32 require_objects,
		s32 require_pads);
s32 s_aiGraphRequireVehicleInvestigationNode(const char *kind, const char *action, s32 node_count,
		s32 require_objects, s32 require_pads);
s32 s_aiGraphRequireSafetyDetectionNode(const char *action, s32 node_count);
s32 s_aiGraphRequireMiscBranchNode(const char *action, s32 node_count);
s32 s_aiGraphRequireMiscEffectNode(const char *action, s32 node_count, s32 require_objects, s32 require_pads);
s32 s_aiGraphRequireQuipShuffleNode(const char *action, s32 node_count, s32 require_objects);
s32 s_aiGraphRequireDoorNode(const char *action, s32 node_count);
s32 s_aiGraphRequireLiftNode(const char *action, s32 node_count);
s32 s_aiGraphRequireWeatherNode(const char *action, s32 node_count);
s32 s_aiGraphRequireSkyNode(const char *action, s32 node_count);
s32 s_aiGraphRequirePerceptionNode(const char *action, s32 node_count, s32 needs_objects);
s32 s_aiGraphRequireMissionGlobalConditionNode(const char *action, s32 node_count);
s32 s_aiGraphRequireQuadrantPresetNode(const char *action, s32 node_count);
s32 s_aiGraphRequireCutscenePresentationNode(const char *action, s32 node_count);
s32 s_aiGraphRequireModelPartNode(const char *action, s32 node_count);
s32 s_aiGraphRequireObjectHealthNode(const char *action, s32 node_count);
s32 s_aiGraphRequireHudNode(const char *action, s32 node_count);
s32 s_aiGraphRequireVehicleNode(const char *action, s32 node_count, s32 require_paths);
s32 s_aiAudioGraphReady(const char *action, s32 node_count, const char *missing_reason);
s32 s_aiMusicTrackGraphReady(const char *action, s32 node_count, const char *missing_reason);
s32 s_aiPlayerWeaponStateGraphReady(const char *action, s32 node_count, const char *missing_reason);
s32 s_aiPlayerCutsceneGraphReady(const char *action, s32 node_count, const char *missing_reason);
s32 s_aiSetupSpawnGraphReady(const char *action, s32 node_count, const char *missing_reason);
s32 s_aiEntityLifecycleGraphReady(const char *action, s32 node_count, const char *missing_reason);
s32 s_aiGunInteractionGraphReady(const char *action, s32 node_count, const char *missing_reason);

// [SECTION] counters of the run-time tables (scenario_source_ai.cpp)

s32 s_countRuntimePaths(void);
s32 s_countRuntimePads(void);
s32 s_countRuntimeCovers(void);
s32 s_countRuntimeWaypoints(void);
s32 s_countRuntimeWaygroups(void);
/* The setup tags along the list, at most 16,384 (cached per stage, see s_aiGraphStageCache). */
s32 s_countRuntimeSetupTags(void);
/* The setup fields and spawns are bound: the character rows come from the source. */
static inline s32 s_aiGraphRuntimeSetupCharacterSourceIsActive(void)
{
	return s_aiGraphSourcePresent(s_ActiveScenarioGraphs.setup_fields_path)
			&& s_aiGraphSourcePresent(s_ActiveScenarioGraphs.spawns_path);
}

// [SECTION] source and table checks (scenario_source_ai.cpp)

s32 s_aiGraphRequireRuntimeSetupCharacterSource(const char *action);
s32 s_aiGraphRequireRuntimeNavigationTables(const char *action, s32 *out_pads, s32 *out_waypoints,
		s32 *out_waygroups);
s32 s_aiGraphRequireRuntimePad(const char *action, s32 pad_id, s32 *out_pad_count);
s32 s_aiGraphRequireRuntimePadTable(const char *action, s32 *out_pad_count);
s32 s_aiGraphRequireRuntimePathPads(const char *action, struct path *path, s32 *out_pad_count);
s32 s_aiGraphRequireRuntimePathPointer(const char *action, struct path *path, s32 *out_path_count);
s32 s_aiGraphRequireRuntimeCoverTable(const char *action, s32 *out_cover_count);
s32 s_aiGraphValidateRuntimeCoverIndex(const char *action, s32 cover_id, s32 cover_count);
s32 s_aiGraphRequireRuntimePlayerPointer(const char *action, struct player *player, const char *label);
s32 s_aiGraphRequireRuntimePlayerSlot(const char *action, s32 playernum, struct player **out_player);
s32 s_aiGraphRequireRuntimeSceneRooms(const char *action, s32 *out_room_count);
s32 s_aiGraphResolveRuntimeSceneRoom(const char *action, s32 roomnum, s32 *out_room_count, s32 *out_available);
s32 s_aiGraphResolveRuntimePortal(const char *action, s32 portalnum, s32 *out_portal_count, s32 *out_available);
s32 s_aiGraphRequireLiftStopPad(const char *action, liftobj *lift, s32 stopnum, s32 *out_pad_id,
		s32 *out_pad_count);
s32 s_aiGraphRequireLiftMotionPads(const char *action, liftobj *lift, s32 stopnum, s32 *out_stop_pad,
		s32 *out_pad_count);

// [SECTION] branches and shared executors (scenario_source_ai.cpp)

void s_aiGraphApplyBranch(s32 branch_taken, s32 label, s32 false_offset);
/* Advances the offset by a command's length: the gate consumed its command. */
static inline void s_aiGraphConsume(s32 length)
{
	g_Vars.aioffset += (u32)length;
}
s32 s_aiGraphExecuteCombatTry(const char *action, s32 node_count, struct chrdata *chr, s32 label, s32 false_offset,
		s32 result, s32 chr_count, s32 source_chr, s32 *logged);
s32 s_aiGraphExecuteTargetMovementTry(const char *action, s32 node_count, struct chrdata *chr, s32 label,
		s32 false_offset, s32 result, s32 target_chrnum, s32 chr_count, s32 source_chr, s32 target_chr_count,
		s32 resolved_target_chr, s32 *logged);
s32 s_aiGraphExecutePerceptionAlarmBranch(const char *kind, const char *name, s32 node_count, s32 label,
		s32 false_offset, s32 branch_taken, s32 value, s32 chr_count, s32 source_chr, s32 *logged);
s32 s_aiGraphExecuteSpatialPerceptionBranch(const char *name, s32 node_count, s32 label, s32 false_offset,
		s32 branch_taken, s32 value, s32 require_pads, s32 require_objects, s32 chr_count, s32 source_chr,
		s32 *logged);
s32 s_aiGraphExecuteDistancePerceptionBranch(const char *name, s32 node_count, s32 label, s32 false_offset,
		s32 branch_taken, u32 value, s32 require_pads, s32 chr_count, s32 source_chr, s32 *logged);
s32 s_aiGraphRequirePadDistancePerceptionSource(const char *name, s32 node_count, s32 label, s32 false_offset);
s32 s_aiGraphPreparePadDistancePerceptionBranch(const char *name, s32 node_count, struct chrdata *chr, s32 padnum,
		s32 label, s32 false_offset, s32 *out_pad, s32 *out_pad_count, s32 *out_chr_count, s32 *out_source_chr);
void s_aiGraphLogPadDistancePerceptionBranch(const char *name, s32 value, s32 pad, s32 pad_count, s32 chr_count,
		s32 source_chr, s32 label, s32 result, s32 *logged);
s32 s_aiGraphPrepareRoomObjectWeaponBranch(const char *name, s32 node_count, s32 require_pads, s32 require_objects);
void s_aiGraphLogRoomObjectWeaponBranch(const char *name, s32 value, s32 label, s32 result, s32 *logged);
void s_aiGraphLogRoomObjectWeaponBranchWeapon(const char *name, const char *weapon_id, s32 label, s32 result,
		s32 *logged);
void s_aiGraphLogRoomObjectWeaponBranchWeaponObject(const char *name, s32 tag, s32 object_count,
		const char *weapon_id, s32 label, s32 result, s32 *logged);
/* field_offset: offsetof (chrdata, ...) of the 16-bit special-list field the calling gate names. */
s32 s_aiGraphExecuteSetChrListField(const char *action, s32 node_count, struct chrdata *chr, size_t field_offset,
		u16 list_id, s32 *logged);

// [SECTION] the per-stage walk cache (scenario_source_ai_refs.cpp)

/* Forgets the cached walks of the setup stream and the tag list; called when the stage pool is emptied. */
void s_aiGraphStageCacheReset(void);
/* The walks themselves, uncached: the differential tests and the fuzz target compare them with the cache. */
s32 s_walkRuntimeSetupTags(void);
s32 s_walkRuntimeSetupObjectRows(void);
s32 s_walkRuntimeSetupChrRows(void);
s32 s_walkRuntimeSetupContainsObjectRow(const void *object);
s32 s_walkRuntimeSetupContainsChrnum(s32 chrnum);

// [SECTION] character provenance (scenario_source_ai_refs.cpp)

s32 s_aiGraphChrIdIsRuntimeSelector(s32 chr_id);
s32 s_aiGraphRuntimeChrIsSourceSpawned(struct chrdata *chr);
s32 s_aiGraphRegisterSourceSpawnedChr(const char *action, struct prop *prop);
s32 s_countRuntimeSetupObjectRows(void);
s32 s_countRuntimeSetupChrRows(void);
s32 s_runtimeSetupContainsObjectRow(const void *object);
s32 s_runtimeSetupContainsChrnum(s32 chrnum);
s32 s_aiGraphSetupSourceContainsChrnum(s32 chrnum);
s32 s_countSourceBackedMpParticipantChrs(void);
s32 s_aiGraphTryCountRuntimeSetupChrRowsFromSource(s32 *out_count);
s32 s_aiGraphCountRuntimeSetupChrRowsFromSource(const char *action, s32 *out_count);
/* 1, 2 or 3 when the character is source-backed by that rule (rule 3 needs a positive row count), else 0. */
s32 s_aiGraphChrSourceRule(struct chrdata *chr, s32 row_count);

// [SECTION] character checks (scenario_source_ai_refs.cpp)

s32 s_aiGraphRequireRuntimeCharacterStatePointer(const char *action, struct chrdata *chr, s32 *out_count,
		s32 *out_chrnum);
s32 s_aiGraphRequireOptionalRuntimeCharacterStatePointer(const char *action, struct chrdata *chr, s32 *out_count,
		s32 *out_chrnum);
s32 s_aiGraphRequireRuntimeCharacterPointer(const char *action, struct chrdata *chr, s32 *out_count,
		s32 *out_chrnum);
s32 s_aiGraphRequireOptionalRuntimeCharacterPointer(const char *action, struct chrdata *chr, s32 *out_count,
		s32 *out_chrnum);
s32 s_aiGraphRequireOptionalLiveRuntimeCharacterPointer(const char *action, struct chrdata *chr, s32 *out_count,
		s32 *out_chrnum);
s32 s_aiGraphRequireActiveCharacterAction(const char *action, s32 node_count, struct chrdata *chr, s32 *out_count,
		s32 *out_chrnum);
s32 s_aiGraphRequireCharacterConditionActor(const char *action, s32 node_count, struct chrdata *chr,
		s32 *out_count, s32 *out_chrnum);
s32 s_aiGraphRequirePerceptionAlarmActor(const char *kind, const char *name, s32 node_count, struct chrdata *chr,
		s32 *out_count, s32 *out_chrnum);
s32 s_aiGraphRequireSpatialPerceptionActor(const char *name, s32 node_count, struct chrdata *chr, s32 require_pads,
		s32 require_objects, s32 *out_count, s32 *out_chrnum);
s32 s_aiGraphRequireDistancePerceptionActor(const char *name, s32 node_count, struct chrdata *chr,
		s32 require_pads, s32 *out_count, s32 *out_chrnum);
s32 s_aiGraphRuntimeCharacterPointerLooksSourceBacked(struct chrdata *chr, s32 *out_count, s32 *out_chrnum);
s32 s_aiGraphRuntimeCharacterRefLooksSourceBacked(struct chrdata *basechr, s32 chr_id, s32 *out_count,
		struct chrdata **out_chr);

// [SECTION] character references by id (scenario_source_ai_refs.cpp)

s32 s_aiGraphRequireRuntimeCharacterRefFromBase(const char *action, struct chrdata *basechr, s32 chr_id,
		s32 *out_count, struct chrdata **out_chr);
s32 s_aiGraphRequireRuntimeCharacterRef(const char *action, s32 chr_id, s32 *out_count, struct chrdata **out_chr);
s32 s_aiGraphResolveRuntimeCharacterRefOrSelector(const char *action, struct chrdata *basechr, s32 chr_id,
		s32 *out_count, struct chrdata **out_chr, s32 *out_selector);
s32 s_aiGraphResolveOptionalRuntimeCharacterRefOrSelector(const char *action, struct chrdata *basechr, s32 chr_id,
		s32 *out_count, struct chrdata **out_chr, s32 *out_selector);
/* The resolvers after the look-up: chr is chrFindById's character for chr_id (ignored for a negative id). The gates'
 * inline resolver (aigraph::resolveChrRef) looks the character up itself and comes here for what it does not
 * settle. */
s32 s_aiGraphResolveFoundCharacterRef(const char *action, s32 chr_id, struct chrdata *chr, s32 optional,
		s32 *out_count, struct chrdata **out_chr);
s32 s_aiGraphResolvePlayerChr(const char *action, struct chrdata *basechr, s32 chr_id, s32 *out_count,
		s32 *out_target_chrnum, struct chrdata **out_player_chr);

// [SECTION] vehicles, tags, lifts, paths, players (scenario_source_ai_refs.cpp)

s32 s_aiGraphRequireRuntimeVehicleObjectPointer(const char *action, defaultobj *object, s32 expected_type_a,
		s32 expected_type_b, s32 *out_object_count, s32 *out_source_type);
s32 s_aiGraphRequireRuntimeChopperPointer(const char *action, chopperobj *chopper, s32 *out_object_count,
		s32 *out_source_type);
/* The object's flags, flags2 or flags3 for banks 1 to 3; null for another bank or no object. */
u32 *s_aiGraphObjectFlagBank(defaultobj *object, s32 bank);
s32 s_aiGraphRequireRuntimeObjectTag(const char *action, s32 tag_id, s32 *out_object_count);
s32 s_aiGraphRequireRuntimeObjectTagType(const char *action, s32 tag_id, u32 required_type, s32 *out_count);
s32 s_aiGraphRequireRuntimeObjectTagAnyType(const char *action, s32 tag_id, const u32 *types, s32 type_count,
		s32 *out_count);
s32 s_aiGraphResolveOptionalRuntimeObjectTag(const char *action, s32 tag_id, s32 *out_count,
		defaultobj **out_object);
s32 s_aiGraphRequireRuntimeSetupTag(const char *action, s32 tag_id, s32 *out_tag_count);
s32 s_aiGraphCopyTagPlacementChecked(const char *action, s32 dst_tag_id, s32 src_tag_id, s32 *out_tag_count);
s32 s_aiGraphRequireRuntimeLiftNumber(const char *action, s32 liftnum, s32 *out_pad_id, s32 *out_pad_count);
s32 s_aiGraphResolveOptionalRuntimePath(const char *action, s32 path_id, s32 *out_path_count, struct path **out_path);
struct path *s_aiGraphFindRuntimePath(const char *action, s32 path_id, s32 *out_path_count);
s32 s_aiGraphHudPlayerForChr(const char *action, struct chrdata *basechr, s32 chrnum, s32 *out_count,
		struct chrdata **out_target, s32 *out_playernum, s32 *out_is_player);
s32 s_aiGraphChrHealthComparison(const char *action, struct chrdata *basechr, s32 chrnum, f32 value,
		s32 greater_than, f32 *out_current, s32 *out_count, s32 *out_target_chrnum, s32 *out_is_player,
		s32 *out_branch_taken);
/* The sound id with a bit-15 mapping row applied (the row's sound number), else the id itself. */
s32 s_aiGraphNormalizeAudioRuntimeId(s32 audio_id);
s32 s_aiGraphResolveMp3FileNum(s32 audio_id, s32 *out_filenum);

// [SECTION] catalog ids (scenario_source_ai_catalog.cpp)

const char *s_aiGraphResolveModelCatalogId(const char *action, s32 modelnum, const char *role);
s32 s_aiGraphWeaponHasNoModelSentinel(s32 weaponnum);
const char *s_aiGraphResolveWeaponModelCatalogId(const char *action, s32 weaponnum, s32 modelnum, const char *role);
const char *s_aiGraphResolveWeaponCatalogId(const char *action, s32 weaponnum, const char *role);
s32 s_aiGraphWeaponModelNumOrNone(s32 weaponnum);
s32 s_aiGraphRequireCurrentGunProp(const char *action, struct prop *prop, const char **out_model_id,
		const char **out_weapon_id);
const char *s_aiGraphResolveAnimationCatalogId(const char *action, s32 anim_id, const char *role,
		const char **out_source_path, u32 *out_clip_size);
s32 s_aiGraphResolveSpecialDeathAnimationCatalogIds(const char *action, s32 specialdie, const char **out_anim,
		const char **out_alternate, const char **out_chair_fallback);
const char *s_aiGraphResolveAudioCatalogId(const char *action, s32 audio_id, const char *role);
/* out_text: a buffer of out_size characters for the "file:" form; the result points at it or at a catalog id. */
const char *s_aiGraphResolveSpeechAudioSourceId(const char *action, s32 audio_id, const char *role, char *out_text,
		size_t out_size);
const char *s_aiGraphResolveMusicCatalogId(const char *action, s32 tracknum, const char *role);
const char *s_aiGraphResolveLangTextCatalogId(const char *action, s32 text_id, const char *role);
const char *s_aiGraphResolveBodyCatalogId(const char *action, s32 bodynum, const char *role);
const char *s_aiGraphResolveHeadCatalogId(const char *action, s32 headnum, const char *role);
const char *s_aiGraphResolveStageCatalogId(const char *action, s32 stagenum, const char *role);

// [SECTION] executors of the references (scenario_source_ai_exec.cpp)

s32 s_aiGraphExecuteGoToPad(struct chrdata *chr, s32 pad, u32 goposflags, const char *action, const char *backend,
		s32 *logged);
s32 s_aiGraphExecuteFindCoverByCriteria(struct chrdata *chr, u16 criteria, s32 refdist, const char *action,
		s32 node_count, const char *backend, s32 *logged, s32 *out_assigned);
s32 s_aiGraphSafety2Score(struct chrdata *chr, s32 *out_nearby, s32 *out_count, s32 *out_source_chr,
		s32 *out_tested, s32 *out_score);
s32 s_aiGraphChrInOnScreenRoom(struct chrdata *chr);
s32 s_aiGraphChrSeesSuspiciousItem(struct chrdata *chr);
void s_aiGraphPlayQuipSound(struct chrdata *chr, s32 audio_id);
void s_aiGraphPlayTeleportSound(s32 soundnum);

#ifdef __cplusplus
}

#include "scenario_source_ai_checks.h"
#endif

#endif
