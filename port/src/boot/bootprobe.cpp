/*
 * Command-line catalog probes: load typed assets, sample an animation and
 * start sounds through the asset catalog by id, and log exactly what the
 * catalog produced, so scripts can examine extraction, mod overrides and
 * the typed loaders without playing.
 *
 *   --debug-load-catalog-assets "type=id,type=id,..."
 *   --debug-load-catalog-assets-file <file with one type=id per line>
 *   --debug-probe-animation-source <animation id>
 *   --debug-play-catalog-audio "kind=id,..."          (kind: sfx, song, voice)
 *   ...-source-only   restrict loads to mod or extracted sources, so a
 *                     base-game fallback cannot hide a missing file
 *   --debug-exit-after-catalog-probes   end a smoke run afterwards
 *
 * The probes are armed at the end of the boot job's catalog phase and run
 * once, as soon as what they need exists: at once when they ask only for
 * source-only mod ids, after boot when they need the base archives, only
 * once the animation table is loaded when they sample animations, and only
 * once the sound system has started when they start sounds (before it, a
 * bank sound has nothing to play from).
 *
 * The animation table belongs to the engine library; its part of the
 * animation probe is reached through bootDebugSetAnimationProbe, which the
 * engine registers at start-up.
 */
#include "boot.h"
#include "bootprobe_internal.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "assetcatalog.h"
#include "bootprogress.h"
#include "bootsvc.h"
#include "fs.h"
#include "smoke.h"
#include "system.h"

// Turns the armed probe options into catalog loads, one animation sample and sound starts, and
// writes each outcome to the log. Arming copies the options into globals and sets a pending flag.
// The apply function may then be called repeatedly: it returns 0 until the base data, animation
// table and sound system that the options need are there, then clears the flag and runs the probes
// in a fixed order. List and file input both end up as trimmed tokens that are split at '=',
// checked, loaded and logged. Typed loads share one helper that sets the source restriction for a
// single load and then puts the earlier one back.
#define PROBE_ARG_MAX 2047
// Bounds one fgets read of the list file and the copied animation id. A longer file line comes
// back in pieces of up to 1023 characters, and each piece is counted and parsed as a line of its
// own.
#define PROBE_LINE_MAX 1023

const char *g_BootDebugLoadCatalogAssetsArg = NULL;
const char *g_BootDebugLoadCatalogAssetsFileArg = NULL;
const char *g_BootDebugProbeAnimationSourceArg = NULL;
const char *g_BootDebugPlayCatalogAudioArg = NULL;
s32 g_BootDebugLoadCatalogAssetsSourceOnly = 0;
s32 g_BootDebugProbeAnimationSourceOnly = 0;
s32 g_BootDebugPlayCatalogAudioSourceOnly = 0;
// Set by arming and cleared just before the probes run. The predicates below give 0 while it is
// clear, so callers may ask at any time.
s32 g_BootDebugLoadCatalogAssetsPending = 0;
// Set once the probes have run; from then on arming returns at once, which keeps them to one run
// per process.
s32 g_BootDebugLoadCatalogAssetsApplied = 0;

// Keeps the caller's pointer, not a copy, so the table must outlive the probe. The NULL is a
// constant initializer, in place before any constructor function runs, so a registration made
// ahead of main is not overwritten.
static const boot_anim_probe_ops *s_AnimOps = NULL;
static s32 s_SoundSystemStarted = 0;

void bootDebugSetAnimationProbe(const boot_anim_probe_ops *ops)
{
	s_AnimOps = ops;
}

const boot_anim_probe_ops *bootDebugGetAnimationProbeForTests(void)
{
	return s_AnimOps;
}

// Clears the options, flags and sound state but leaves s_AnimOps alone: the engine registers it
// from a constructor, which would not run again to restore it.
void bootDebugResetProbesForTests(void)
{
	g_BootDebugLoadCatalogAssetsArg = NULL;
	g_BootDebugLoadCatalogAssetsFileArg = NULL;
	g_BootDebugProbeAnimationSourceArg = NULL;
	g_BootDebugPlayCatalogAudioArg = NULL;
	g_BootDebugLoadCatalogAssetsSourceOnly = 0;
	g_BootDebugProbeAnimationSourceOnly = 0;
	g_BootDebugPlayCatalogAudioSourceOnly = 0;
	g_BootDebugLoadCatalogAssetsPending = 0;
	g_BootDebugLoadCatalogAssetsApplied = 0;
	s_SoundSystemStarted = 0;
}

// [SECTION] names

typedef struct boot_type_name_t {
	const char *name;
	s32 type;
} boot_type_name_t;

/* The first name of each type is the one printed. */
static const boot_type_name_t s_TypeNames[] = {
	{ "map", ASSET_MAP },
	{ "character", ASSET_CHARACTER },
	{ "skin", ASSET_SKIN },
	{ "weapon", ASSET_WEAPON },
	{ "prop", ASSET_PROP },
	{ "vehicle", ASSET_VEHICLE },
	{ "mission", ASSET_MISSION },
	{ "ui", ASSET_UI },
	{ "arena", ASSET_ARENA },
	{ "body", ASSET_BODY },
	{ "head", ASSET_HEAD },
	{ "animation", ASSET_ANIMATION },
	{ "anim", ASSET_ANIMATION },
	{ "texture", ASSET_TEXTURE },
	{ "gamemode", ASSET_GAMEMODE },
	{ "audio", ASSET_AUDIO },
	{ "sfx", ASSET_AUDIO },
	{ "voice", ASSET_AUDIO },
	{ "song", ASSET_AUDIO },
	{ "music", ASSET_AUDIO },
	{ "hud", ASSET_HUD },
	{ "effect", ASSET_EFFECT },
	{ "model", ASSET_MODEL },
	{ "lang", ASSET_LANG },
	{ "language", ASSET_LANG },
	{ "botprofile", ASSET_BOT_PROFILE },
	{ "bot_profile", ASSET_BOT_PROFILE },
	{ "projectile", ASSET_PROJECTILE },
	{ "entity", ASSET_ENTITY },
	{ "material", ASSET_MATERIAL },
	{ "font", ASSET_FONT },
	{ "scenario", ASSET_SCENARIO },
	{ "theme", ASSET_THEME },
};

// Matches the whole name, case included. 0 means unknown, and s_loadToken rejects the token on it.
// Aliases share a type, so "music" gives ASSET_AUDIO, which is later logged as "audio".
s32 bootDebugParseAssetType(const char *name)
{
	if (name) {
		for (const boot_type_name_t &t : s_TypeNames) {
			if (strcmp(name, t.name) == 0) {
				return t.type;
			}
		}
	}
	return 0;
}

const char *bootDebugAssetTypeName(s32 type)
{
	for (const boot_type_name_t &t : s_TypeNames) {
		if (t.type == type) {
			return t.name;
		}
	}
	return "unknown";
}

// Separates the kinds that s_TypeNames folds into ASSET_AUDIO, because the result is compared with
// the category the catalog resolves. Since 0 is a valid category (sfx), failure is -1 here.
s32 bootDebugParseAudioCategory(const char *name)
{
	if (!name) {
		return -1;
	}
	if (strcmp(name, "sfx") == 0 || strcmp(name, "audio") == 0) {
		return 0;
	}
	if (strcmp(name, "song") == 0 || strcmp(name, "music") == 0) {
		return 1;
	}
	if (strcmp(name, "voice") == 0) {
		return 2;
	}
	return -1;
}

const char *bootDebugAudioCategoryName(s32 category)
{
	switch (category) {
	case 0: return "sfx";
	case 1: return "song";
	case 2: return "voice";
	default: return "audio";
	}
}

// Trims in place: leading blanks are skipped by moving the pointer, trailing ones are overwritten
// with NULs. The text must be writable, and the result points into the caller's buffer. "  sfx = a
// " becomes "sfx = a"; a blank string becomes "".
char *bootTrimArgToken(char *token)
{
	if (!token) {
		return token;
	}
	// isspace is undefined for negative values other than EOF, so a byte above 0x7F in a signed
	// char needs the cast first.
	while (*token && isspace((unsigned char)*token)) {
		token++;
	}
	size_t len = strlen(token);
	while (len > 0 && isspace((unsigned char)token[len - 1])) {
		token[--len] = '\0';
	}
	return token;
}

/* Splits a trimmed token at '='; 0 (after the warning) when it has none. */
static s32 s_splitToken(char *token, const char *option, const char *what, char **outKey, char **outId)
{
	// The first '=' separates, so an id may contain further ones. Both halves are trimmed again,
	// which lets "model = x" work. The results point into the token and live no longer than its
	// buffer.
	char *eq = strchr(token, '=');
	if (!eq) {
		sysLogPrintf(LOG_WARNING, "BOOT: %s token '%s' missing %s=id form", option, token, what);
		return 0;
	}
	*eq = '\0';
	*outKey = bootTrimArgToken(token);
	*outId = bootTrimArgToken(eq + 1);
	return 1;
}

// Empty tokens come from blank lines and from doubled or trailing commas. The '#' rule serves
// comment lines in the file, but applies to list tokens too.
static s32 s_skipToken(const char *token)
{
	return token[0] == '\0' || token[0] == '#';
}

// [SECTION] typed asset loads

/* Loads with the catalog restricted to mod or extracted sources for `type`
 * when asked, and puts the previous restriction back. */
static s32 s_loadTyped(s32 type, const char *id, s32 sourceOnly)
{
	// The restriction is global state of the asset source layer, so it is saved first and written
	// back whether or not the load succeeds. Otherwise one source-only token would also restrict
	// later loads.
	s32 previous = assetSourceDebugOnlyType();
	if (sourceOnly) {
		assetSourceDebugSetOnlyType(type);
	}
	s32 ok = catalogLoadTypedAsset(type, id);
	assetSourceDebugSetOnlyType(previous);
	return ok;
}

// Runs after the load and resolves the id afresh, so the state, reference count and size logged
// are those the load left behind. The pointers in the second line are looked up only after a
// successful load.
static void s_logTypedPayload(s32 type, const char *id, s32 ok)
{
	const char *tn = bootDebugAssetTypeName(type);
	const asset_entry *e = assetCatalogResolve(id);
	if (!e) {
		sysLogPrintf(LOG_WARNING, "BOOT: --debug-load-catalog-assets result type=%s id='%s' result=MISSING", tn, id);
		return;
	}
	sysLogPrintf(LOG_NOTE, "BOOT: --debug-load-catalog-assets result type=%s id='%s' result=%s state=%d payload=%d ref=%d bytes=%u",
			tn, id, ok ? "OK" : "FAIL", (s32)e->load_state, (s32)e->payload_kind, e->ref_count, e->data_size_bytes);
	if (!ok) {
		return;
	}
	switch (type) {
	case ASSET_MODEL:
	case ASSET_WEAPON:
	case ASSET_BODY:
	case ASSET_HEAD:
	case ASSET_PROP:
		sysLogPrintf(LOG_NOTE, "BOOT: --debug-load-catalog-assets modeldef type=%s id='%s' ptr=%p", tn, id,
				(void *)catalogGetLoadedModeldef(id));
		break;
	case ASSET_ARENA:
	case ASSET_MAP:
	case ASSET_GAMEMODE:
	case ASSET_SCENARIO:
		sysLogPrintf(LOG_NOTE, "BOOT: --debug-load-catalog-assets colmesh type=%s id='%s' ptr=%p", tn, id,
				(void *)catalogGetLoadedColmesh(id));
		break;
	case ASSET_ANIMATION: {
		// Preset because the lookup reports through these two; if it leaves them untouched, the
		// log shows a null entry and 0 bytes.
		const struct animtableentry *row = nullptr;
		u32 bytes = 0;
		const void *clip = catalogGetLoadedAnimationClip(id, &row, &bytes);
		sysLogPrintf(LOG_NOTE, "BOOT: --debug-load-catalog-assets animation id='%s' clip=%p entry=%p bytes=%u", id,
				clip, (const void *)row, bytes);
		break;
	}
	default:
		break;
	}
}

/* One "type=id" token, already trimmed. */
static void s_loadToken(char *token, s32 sourceOnly)
{
	if (s_skipToken(token)) {
		return;
	}
	char *typeName, *id;
	if (!s_splitToken(token, "--debug-load-catalog-assets", "type", &typeName, &id)) {
		return;
	}
	s32 type = bootDebugParseAssetType(typeName);
	// Rejects an unknown type as well as a token such as "model=", whose id is empty after
	// trimming.
	if (type == 0 || !id[0]) {
		sysLogPrintf(LOG_WARNING, "BOOT: --debug-load-catalog-assets invalid token type='%s' id='%s'", typeName, id);
		return;
	}
	sysLogPrintf(LOG_NOTE, "BOOT: --debug-load-catalog-assets request type=%s id='%s' source_only=%d",
			bootDebugAssetTypeName(type), id, sourceOnly);
	s32 ok = s_loadTyped(type, id, sourceOnly);
	s_logTypedPayload(type, id, ok);
}

typedef void (*boot_token_fn)(char *token, s32 sourceOnly);

/* Splits a comma list and hands each trimmed token on; 0 when too long. */
static s32 s_forEachListToken(const char *arg, const char *option, boot_token_fn fn, s32 sourceOnly)
{
	// 2047 characters still fit the buffer with their terminator; 2048 are refused as a whole, so
	// a cut-off last id is never looked up.
	if (strlen(arg) > PROBE_ARG_MAX) {
		sysLogPrintf(LOG_WARNING, "BOOT: %s argument too long; max=%zu", option, (size_t)PROBE_ARG_MAX);
		return 0;
	}
	char buf[PROBE_ARG_MAX + 1];
	snprintf(buf, sizeof(buf), "%s", arg);
	char *p = buf;
	for (;;) {
		// Each comma becomes the end of its token. The last token has none, which ends the loop
		// after it has been handled: "a=1,b=2" gives two calls, and "a=1," gives a second call
		// with an empty token.
		char *comma = strchr(p, ',');
		if (comma) {
			*comma = '\0';
		}
		fn(bootTrimArgToken(p), sourceOnly);
		if (!comma) {
			break;
		}
		p = comma + 1;
	}
	return 1;
}

static void s_loadFile(const char *path, s32 sourceOnly)
{
	// The plain path is tried first, then the file layer. viaFs remembers which one opened the
	// stream, since each has its own closing call.
	FILE *f = fopen(path, "rb");
	s32 viaFs = 0;
	if (!f) {
		f = fsFileOpenRead(path);
		viaFs = f != NULL;
	}
	if (!f) {
		sysLogPrintf(LOG_WARNING, "BOOT: --debug-load-catalog-assets-file could not open '%s'", path);
		return;
	}
	char line[PROBE_LINE_MAX + 1];
	s32 lines = 0;
	while (fgets(line, sizeof(line), f)) {
		char *p = line;
		// Skips a UTF-8 byte order mark, which would otherwise become part of the first type name.
		// The && chain stops at the first mismatch, so a short line is not read past its
		// terminator.
		if (lines == 0 && (u8)p[0] == 0xEF && (u8)p[1] == 0xBB && (u8)p[2] == 0xBF) {
			p += 3;
		}
		// Counts every line read, blank and comment lines included, so the total logged at the end
		// is not the number of assets loaded.
		lines++;
		size_t len = strlen(p);
		while (len > 0 && (p[len - 1] == '\n' || p[len - 1] == '\r')) {
			p[--len] = '\0';
		}
		s_loadToken(bootTrimArgToken(p), sourceOnly);
	}
	if (viaFs) {
		fsFileFree(f);
	} else {
		fclose(f);
	}
	char full[FS_PATH_MAX + 1];
	const char *shown = fsFullPath(path, full, sizeof(full)) ? full : path;
	sysLogPrintf(LOG_NOTE, "BOOT: --debug-load-catalog-assets-file loaded %d line(s) from '%s'", lines, shown);
}

// [SECTION] audio

static void s_audioToken(char *token, s32 sourceOnly)
{
	if (s_skipToken(token)) {
		return;
	}
	char *kindName, *id;
	if (!s_splitToken(token, "--debug-play-catalog-audio", "kind", &kindName, &id)) {
		return;
	}
	s32 kind = bootDebugParseAudioCategory(kindName);
	if (kind < 0 || !id[0]) {
		sysLogPrintf(LOG_WARNING, "BOOT: --debug-play-catalog-audio invalid token kind='%s' id='%s'", kindName, id);
		return;
	}
	const char *kn = bootDebugAudioCategoryName(kind);
	sysLogPrintf(LOG_NOTE, "BOOT: --debug-play-catalog-audio request kind=%s id='%s' source_only=%d", kn, id, sourceOnly);

	// The id is resolved before anything is loaded, so a missing id or a wrong kind is reported as
	// such and not as a failed load.
	catalog_audio_result_t res = {};
	if (!catalogResolveAudio(id, &res)) {
		sysLogPrintf(LOG_WARNING, "BOOT: --debug-play-catalog-audio result kind=%s id='%s' result=MISSING", kn, id);
		return;
	}
	if (res.category != kind) {
		sysLogPrintf(LOG_WARNING, "BOOT: --debug-play-catalog-audio result kind=%s id='%s' result=CATEGORY_MISMATCH actual=%s",
				kn, id, bootDebugAudioCategoryName(res.category));
		return;
	}

	s32 ok = s_loadTyped(ASSET_AUDIO, id, sourceOnly);
	if (ok) {
		const asset_entry *e = res.entry ? res.entry : assetCatalogResolve(id);
		// -1 stands for "no entry", so the state tests below need no null check.
		s32 loadState = e ? (s32)e->load_state : -1;
		if (kind == 1) {
			// A song without a track number passes only if its entry reached ASSET_STATE_LOADED.
			// With a number, the sequence itself has to load, whatever the entry's state.
			if (!res.sound_id && loadState < ASSET_STATE_LOADED) {
				sysLogPrintf(LOG_WARNING, "BOOT: --debug-play-catalog-audio result kind=%s id='%s' result=FAIL track=%d state=unassigned",
						kn, id, res.sound_id);
				ok = 0;
			} else if (res.sound_id) {
				u32 size = 0;
				// The sequence is loaded only to show that it can be; the buffer belongs to this
				// code and is freed at once, so no song starts playing here.
				void *seq = modSequenceLoad(res.sound_id & 0xffff, &size);
				if (seq) {
					sysMemFree(seq);
					sysLogPrintf(LOG_NOTE, "BOOT: --debug-play-catalog-audio result kind=%s id='%s' result=OK track=%d state=registered",
							kn, id, res.sound_id);
				} else {
					sysLogPrintf(LOG_WARNING, "BOOT: --debug-play-catalog-audio result kind=%s id='%s' result=FAIL track=%d state=compile_failed",
							kn, id, res.sound_id);
					ok = 0;
				}
			} else {
				sysLogPrintf(LOG_NOTE, "BOOT: --debug-play-catalog-audio result kind=%s id='%s' result=OK track=%d state=registered",
						kn, id, res.sound_id);
			}
		} else {
			s32 sound = res.sound_id & 0xffff;
			struct sndstate *handle = NULL;
			// A null return is not yet a failure: if the entry's state is above
			// ASSET_STATE_ENABLED, the result is still OK and logged as state=registered. Only a
			// sound with neither counts as FAIL.
			struct sndstate *state = sndStart(0, (s16)sound, &handle, -1, -1, -1.0f, -1, -1);
			if (state) {
				sysLogPrintf(LOG_NOTE, "BOOT: --debug-play-catalog-audio result kind=%s id='%s' result=OK sound=%d handle=%p state=%p",
						kn, id, sound, (void *)handle, (void *)state);
			} else if (loadState > ASSET_STATE_ENABLED) {
				sysLogPrintf(LOG_NOTE, "BOOT: --debug-play-catalog-audio result kind=%s id='%s' result=OK sound=%d handle=%p state=registered",
						kn, id, sound, (void *)handle);
			} else {
				sysLogPrintf(LOG_WARNING, "BOOT: --debug-play-catalog-audio result kind=%s id='%s' result=FAIL sound=%d handle=%p state=%p",
						kn, id, sound, (void *)handle, (void *)state);
				ok = 0;
			}
		}
	}
	if (!ok) {
		sysLogPrintf(LOG_WARNING, "BOOT: --debug-play-catalog-audio playback kind=%s id='%s' result=FAIL", kn, id);
	}
}

// [SECTION] animation source

static void s_probeAnimation(const char *id, s32 sourceOnly)
{
	sysLogPrintf(LOG_NOTE, "BOOT: --debug-probe-animation-source request id='%s' source_only=%d", id, sourceOnly);
	asset_entry *e = assetCatalogGetMutable(id);
	// The type is checked before ext.anim is read further down, as only an animation entry has a
	// meaningful anim_id there.
	if (!e || e->type != ASSET_ANIMATION) {
		sysLogPrintf(LOG_WARNING, "BOOT: --debug-probe-animation-source result id='%s' result=MISSING", id);
		return;
	}
	s32 ok = s_loadTyped(ASSET_ANIMATION, id, sourceOnly);
	s32 anim = e->ext.anim.anim_id;
	const char *over = catalogGetAnimOverride(anim);
	const char *source = over ? over : "(none)";
	// Becomes 0 when no operations are registered, and the || below then stops before total_count
	// is called through a null pointer.
	s32 tableLoaded = s_AnimOps && s_AnimOps->table_loaded();
	// The sampler indexes the table with this number unchecked, so the range test has to come
	// first. It also precedes the load result: an id outside the table logs INVALID_ANIM even if
	// its load failed.
	if (!tableLoaded || anim < 0 || anim >= s_AnimOps->total_count()) {
		sysLogPrintf(LOG_WARNING, "BOOT: --debug-probe-animation-source result id='%s' result=INVALID_ANIM anim=%d", id, anim);
		return;
	}
	if (!ok) {
		sysLogPrintf(LOG_WARNING, "BOOT: --debug-probe-animation-source result id='%s' anim=%d result=LOAD_FAIL source=%s", id,
				anim, source);
		return;
	}
	boot_anim_sample_t s = {};
	s_AnimOps->sample(anim, &s);
	sysLogPrintf(LOG_NOTE,
			"BOOT: --debug-probe-animation-source result id='%s' anim=%d result=OK source=%s frames=%d bytes_per_frame=%d "
			"header_len=%d data=0x%x frame0_slot=%u frame1_slot=%u sampled_parts=%d non_default_parts=%d changed_parts=%d",
			id, anim, source, s.frames, s.bytes_per_frame, s.header_len, s.data, s.frame0_slot, s.frame1_slot,
			s.sampled_parts, s.non_default_parts, s.changed_parts);
	bootExitAfterCatalogProbesIfRequested();
}

// [SECTION] arming and running

static s32 s_given(const char *v)
{
	return v && v[0];
}

// Only records the options; nothing is loaded until bootApplyDeferredDebugLoadCatalogAssets is
// called. An option given with an empty value counts as absent.
void bootArmDebugLoadCatalogAssets(void)
{
	if (g_BootDebugLoadCatalogAssetsApplied) {
		return;
	}
	const char *loads = sysArgGetString("--debug-load-catalog-assets");
	const char *file = sysArgGetString("--debug-load-catalog-assets-file");
	const char *anim = sysArgGetString("--debug-probe-animation-source");
	const char *audio = sysArgGetString("--debug-play-catalog-audio");
	if (!s_given(loads) && !s_given(file) && !s_given(anim) && !s_given(audio)) {
		return;
	}
	g_BootDebugLoadCatalogAssetsArg = loads;
	g_BootDebugLoadCatalogAssetsFileArg = file;
	g_BootDebugProbeAnimationSourceArg = anim;
	g_BootDebugPlayCatalogAudioArg = audio;
	g_BootDebugLoadCatalogAssetsSourceOnly = sysArgCheck("--debug-load-catalog-assets-source-only");
	// The loads' source-only switch extends to the animation and audio probes, but theirs do not
	// extend to each other or to the loads.
	g_BootDebugProbeAnimationSourceOnly =
			sysArgCheck("--debug-probe-animation-source-only") || g_BootDebugLoadCatalogAssetsSourceOnly;
	g_BootDebugPlayCatalogAudioSourceOnly =
			sysArgCheck("--debug-play-catalog-audio-source-only") || g_BootDebugLoadCatalogAssetsSourceOnly;
	g_BootDebugLoadCatalogAssetsPending = 1;
}

// Plain substring search over the whole option, so a single "base:" id in a list marks the list as
// needing base assets.
static s32 s_mentionsBase(const char *v)
{
	return v && strstr(v, "base:") != NULL;
}

// A list file rules out the early run because its ids are unknown until it is read. With the
// source-only switch, "model=mod:x" may run early, while "model=mod:x,body=base:y" may not.
s32 bootDebugCatalogProbesCanRunBeforeBaseEmit(void)
{
	return g_BootDebugLoadCatalogAssetsPending && g_BootDebugLoadCatalogAssetsSourceOnly
			&& !s_given(g_BootDebugLoadCatalogAssetsFileArg) && !s_mentionsBase(g_BootDebugLoadCatalogAssetsArg)
			&& !s_mentionsBase(g_BootDebugProbeAnimationSourceArg) && !s_mentionsBase(g_BootDebugPlayCatalogAudioArg);
}

// Gives 1 only if some source-only switch is set. Without one, the apply function does not wait
// for boot progress to complete, only for the animation table and sound system where needed.
s32 bootDebugCatalogProbesNeedCompletedBaseEmit(void)
{
	s32 anySourceOnly = g_BootDebugLoadCatalogAssetsSourceOnly || g_BootDebugProbeAnimationSourceOnly
			|| g_BootDebugPlayCatalogAudioSourceOnly;
	return g_BootDebugLoadCatalogAssetsPending && anySourceOnly && !bootDebugCatalogProbesCanRunBeforeBaseEmit();
}

// Without registered operations the table counts as not loaded, so a run that asks for an
// animation stays pending until the engine has registered them and the table exists.
s32 bootDebugCatalogProbesNeedAnimationTable(void)
{
	if (!g_BootDebugLoadCatalogAssetsPending || (s_AnimOps && s_AnimOps->table_loaded())) {
		return 0;
	}
	return s_given(g_BootDebugProbeAnimationSourceArg)
			|| (g_BootDebugLoadCatalogAssetsArg && strstr(g_BootDebugLoadCatalogAssetsArg, "animation="));
}

s32 bootDebugCatalogProbesNeedSoundSystem(void)
{
	return g_BootDebugLoadCatalogAssetsPending && s_given(g_BootDebugPlayCatalogAudioArg) && !s_SoundSystemStarted;
}

// The flag must be set before the call, which tests it and would otherwise leave the audio probes
// waiting. If something else is still missing, the probes stay pending for a later call.
void bootDebugCatalogProbesSoundSystemStarted(void)
{
	s_SoundSystemStarted = 1;
	bootApplyDeferredDebugLoadCatalogAssets();
}

// Returns 1 only from the call that actually ran the probes. A 0 means nothing is armed or
// something is still missing, and leaves the pending flag as it was, so calling again later is the
// way to retry.
s32 bootApplyDeferredDebugLoadCatalogAssets(void)
{
	if (!g_BootDebugLoadCatalogAssetsPending) {
		return 0;
	}
	if (bootDebugCatalogProbesNeedCompletedBaseEmit() && !bootProgressIsComplete()) {
		return 0;
	}
	if (bootDebugCatalogProbesNeedAnimationTable()) {
		return 0;
	}
	if (bootDebugCatalogProbesNeedSoundSystem()) {
		return 0;
	}
	// Cleared before the first load, so a call that arrives while the probes are running returns 0
	// and does not start them twice.
	g_BootDebugLoadCatalogAssetsPending = 0;
	bootEnsureUiArchivesReadyForCliSourceLoads();

	if (s_given(g_BootDebugLoadCatalogAssetsArg)) {
		s_forEachListToken(g_BootDebugLoadCatalogAssetsArg, "--debug-load-catalog-assets", s_loadToken,
				g_BootDebugLoadCatalogAssetsSourceOnly);
	}
	if (s_given(g_BootDebugLoadCatalogAssetsFileArg)) {
		s_loadFile(g_BootDebugLoadCatalogAssetsFileArg, g_BootDebugLoadCatalogAssetsSourceOnly);
	}
	if (s_given(g_BootDebugProbeAnimationSourceArg)) {
		char id[PROBE_LINE_MAX + 1];
		// Copied because trimming writes into the text; an id above 1023 characters is cut.
		snprintf(id, sizeof(id), "%s", g_BootDebugProbeAnimationSourceArg);
		s_probeAnimation(bootTrimArgToken(id), g_BootDebugProbeAnimationSourceOnly);
	}
	if (s_given(g_BootDebugPlayCatalogAudioArg)) {
		if (s_forEachListToken(g_BootDebugPlayCatalogAudioArg, "--debug-play-catalog-audio", s_audioToken,
					g_BootDebugPlayCatalogAudioSourceOnly)) {
			bootExitAfterCatalogProbesIfRequested();
		}
	}
	g_BootDebugLoadCatalogAssetsApplied = 1;
	bootExitAfterCatalogProbesIfRequested();
	return 1;
}

// Needs both the switch and an active smoke harness, so the switch alone does not end a normal
// session. The exit code is 0 whatever the probes logged; scripts have to read the results from
// the log.
void bootExitAfterCatalogProbesIfRequested(void)
{
	if (sysArgCheck("--debug-exit-after-catalog-probes") && smokeHarnessIsActive()) {
		smokeHarnessExit(0, "scripted_exit");
	}
}
