/*
 * Typed runtime pools.
 *
 * Index
 *   [SECTION] storage
 *   [SECTION] reference readers
 *   [SECTION] animation records
 *   [SECTION] head, body and arena records
 *   [SECTION] lifecycle
 *   [SECTION] getters
 *
 * Records read from typed archives live in fixed static arrays: weapons by
 * weapon number, heads and bodies by slot, arenas by index, and append-only
 * pools (functions, ammunition, settings, gun commands, ...) handed out
 * from their use counters. The game keeps pointers into them, so nothing
 * moves or is freed; a boot walk resets them all and finalising writes the
 * fixed defaults, resolves deferred animation references and makes the
 * filled kinds active. Every parse, the reset and finalise hold one mutex;
 * per-call parameters (forced slots, the animation source path) are set and
 * cleared inside it.
 */
#include <stdio.h>
#include <string.h>

#include <mutex>

#include "assetcatalog.h"
#include "loader_enum_reverse.h"
#include "loaderpool_internal.h"
#include "system.h"

// [SECTION] storage

weapon s_Weapons[LOADER_POOL_WEAPONS];
// Runs parallel to s_Weapons: the same weapon number picks the preference that belongs to the
// weapon.
aibotweaponpreference s_BotPrefs[LOADER_POOL_WEAPONS];
// An empty id marks a slot without a record. Adopting a template relies on this to tell a free
// slot from a taken one.
char s_WeaponCatalogIds[LOADER_POOL_WEAPONS][64];
// Finalising makes the weapon getters active only when this count is above zero.
s32 s_WeaponsRegistered;
/* Slots whose record is a copy of another weapon's (a weapon mod's template), not one parsed from an archive. */
static u8 s_WeaponAdopted[LOADER_POOL_WEAPONS];
weaponfunc_any_t s_WeaponFuncs[LOADER_POOL_WEAPON_FUNCS];
// Like the other "Used" counters, this is both the number of records taken and the index of the
// next free one. It returns to zero only in loaderPoolReset.
s32 s_WeaponFuncsUsed;
inventory_ammo s_Ammos[LOADER_POOL_SETTINGS];
s32 s_AmmosUsed;
invaimsettings s_AimSettings[LOADER_POOL_SETTINGS];
s32 s_AimSettingsUsed;
noisesettings s_NoiseSettings[LOADER_POOL_SETTINGS];
s32 s_NoiseSettingsUsed;
recoilsettings s_RecoilSettings[LOADER_POOL_SETTINGS];
s32 s_RecoilSettingsUsed;
f32 s_Vibrations[LOADER_POOL_VIBRATIONS];
s32 s_VibrationsUsed;
gunviscmd s_Gunviscmds[LOADER_POOL_GUNVISCMDS];
s32 s_GunviscmdsUsed;
modelpartvisibility s_Partvis[LOADER_POOL_PARTVIS];
s32 s_PartvisUsed;
// Filled by loaderPoolFinalize; its getter gives null until the weapon pool is active.
invaimsettings s_DefaultAim;
// The slot that a weapon parse is told to use, or -1 for none. It is set just before the parse and
// put back to -1 before the mutex is released.
s32 s_ParseWeaponOverrideId = -1;

namespace {

// One flat array for all animations. An animation is a run of neighbouring commands, described by
// a start offset and a count, so the commands of two animations must not be interleaved.
guncmd s_Guncmds[LOADER_POOL_GUNCMDS];
s32 s_GuncmdsUsed;
pool_anim_entry_t s_Animations[LOADER_POOL_ANIMATIONS];
s32 s_AnimationsUsed;
// References to animations that were not known when their command was read. An entry points
// straight at the command to patch, which works because s_Guncmds stays in place.
pool_anim_fixup_t s_AnimFixups[LOADER_POOL_ANIM_FIXUPS];
s32 s_AnimFixupsUsed;
head_data s_HeadsPool[LOADER_POOL_HEADBODY];
// Says whether a slot holds a record. The getter goes by this flag and not by the record's
// contents, and it keeps a slot that is parsed twice from being counted twice.
u8 s_HeadsPoolPopulated[LOADER_POOL_HEADBODY];
s32 s_HeadsRegistered;
body_data s_BodiesPool[LOADER_POOL_HEADBODY];
u8 s_BodiesPoolPopulated[LOADER_POOL_HEADBODY];
s32 s_BodiesRegistered;
arena_data s_ArenasPool[LOADER_POOL_ARENAS];
s32 s_ArenasRegistered;
noisesettings s_DefaultNoise;
// The four active flags are raised only by finalising and cleared by the reset. Between the two
// the record getters return null, so callers do not see half-filled pools.
s32 s_LoaderActive;
s32 s_HeadsLoaderActive;
s32 s_BodiesLoaderActive;
s32 s_ArenasLoaderActive;
// A value of 0 or more replaces the number written in the record; -1 lets the record's own number
// stand.
s32 s_ForcedHeadnum = -1;
s32 s_ForcedBodynum = -1;
// Borrowed from the caller for the length of one parse. parseAnimation copies the text into the
// entry, so the pointer is not kept.
const char *s_ParseAnimationSourcePath;

std::mutex &poolMutex(void)
{
	// Built on first use, so it exists even for a caller that runs during static initialisation. A
	// std::mutex cannot be locked twice by one thread, so a function that holds it must not call
	// another function here that locks it.
	static std::mutex m;
	return m;
}

const char *afterColon(const char *name)
{
	// Cuts at the first colon: "base:reload" becomes "reload", and a name without a colon is
	// returned as it is.
	const char *c = strchr(name, ':');
	return c ? c + 1 : name;
}

} // namespace

// [SECTION] reference readers

s32 jread_enum_or_int(jstream_t *s, jref_kind_t kind, s32 fallback, const char *site)
{
	if (s->cur.kind == JT_NUMBER) {
		return jread_int(s, fallback);
	}
	if (s->cur.kind != JT_STRING) {
		jstream_skip_value(s);
		return fallback;
	}
	// Holds 63 bytes and the terminator; a longer name is cut before it is looked up.
	char name[64];
	jread_string_buf(s, name, sizeof(name));
	s32 v = fallback;
	switch (kind) {
	case JREF_ANIM: v = loaderEnumResolveAnimEnum(name, fallback); break;
	case JREF_SFX: v = loaderEnumResolveSfxEnum(name, fallback); break;
	case JREF_FILE: v = loaderEnumResolveFileEnum(name, fallback); break;
	case JREF_LANG: v = loaderEnumResolveLangEnum(name, fallback); break;
	case JREF_ANY:
		// The tables are tried in the order text, animation, sound, file, with -1 as the sign of a
		// miss. Passing the caller's fallback instead would go wrong for a fallback of 0: a name
		// whose real number is 0 would look like a miss and fall through to the next table. Only
		// the last table gets the real fallback.
		v = loaderEnumResolveLangEnum(name, -1);
		if (v == -1) {
			v = loaderEnumResolveAnimEnum(name, -1);
		}
		if (v == -1) {
			v = loaderEnumResolveSfxEnum(name, -1);
		}
		if (v == -1) {
			v = loaderEnumResolveFileEnum(name, fallback);
		}
		break;
	}
	// An empty name takes the fallback without a warning.
	if (v == fallback && name[0]) {
		sysLogPrintf(LOG_WARNING, "LOADER.POOL.WEAPON.RESOLVE_FAIL: %s name=\"%s\"", site ? site : "(?)", name);
	}
	return v;
}

namespace {

// Catalog ids (with a colon) name audio entries; other names go through the sound table.
s32 readSound(jstream_t *s, s32 fallback, const char *site)
{
	if (s->cur.kind == JT_NUMBER) {
		return jread_int(s, fallback);
	}
	if (s->cur.kind != JT_STRING) {
		jstream_skip_value(s);
		return fallback;
	}
	char name[64];
	jread_string_buf(s, name, sizeof(name));
	// A plain name that the sound table lacks gives the fallback silently; only a failed catalog
	// id is logged below.
	if (!strchr(name, ':')) {
		return loaderEnumResolveSfxEnum(name, fallback);
	}
	const asset_entry *e = assetCatalogResolve(name);
	// The type is checked before ext.audio is read, because an id may well name an entry of
	// another kind.
	if (e && e->type == ASSET_AUDIO) {
		return e->ext.audio.sound_id;
	}
	sysLogPrintf(LOG_WARNING, "LOADER.POOL.WEAPON.RESOLVE_FAIL: %s audio_id=\"%s\"", site, name);
	return fallback;
}

s32 animNumberByName(const char *name, s32 fallback, const char *site)
{
	if (!strchr(name, ':')) {
		return loaderEnumResolveAnimEnum(name, fallback);
	}
	const asset_entry *e = assetCatalogResolve(name);
	// An animation entry with a negative number counts as unresolved, the same as an unknown id.
	if (e && e->type == ASSET_ANIMATION && e->ext.anim.anim_id >= 0) {
		return e->ext.anim.anim_id;
	}
	sysLogPrintf(LOG_WARNING, "LOADER.POOL.WEAPON.RESOLVE_FAIL: %s animation_id=\"%s\"", site, name);
	return fallback;
}

guncmd *resolveAnimByName(const char *name)
{
	// Entries are stored without their prefix, so the prefix must come off here too. If two
	// animations share a name, the one parsed first is found.
	const char *n = afterColon(name);
	for (s32 i = 0; i < s_AnimationsUsed; i++) {
		if (strcmp(s_Animations[i].name, n) == 0) {
			return &s_Guncmds[s_Animations[i].cmd_offset];
		}
	}
	return nullptr;
}

// A command's unk04 gets the named run now, or waits for finalising.
void resolveOrDefer(guncmd *cmd, const char *name)
{
	// Without a name unk04 keeps the value the caller gave it, and nothing is deferred.
	if (!name[0]) {
		return;
	}
	// An animation is entered in s_Animations only after its commands have been read. A reference
	// to itself or to an animation parsed later therefore misses here and has to wait.
	guncmd *run = resolveAnimByName(name);
	if (run) {
		cmd->unk04 = (intptr_t)run;
		return;
	}
	if (s_AnimFixupsUsed >= LOADER_POOL_ANIM_FIXUPS) {
		sysLogPrintf(LOG_WARNING, "LOADER.POOL.WEAPON.FIXUP_FULL: cannot defer resolve of '%s' (pool full at %d)",
				name, LOADER_POOL_ANIM_FIXUPS);
		return;
	}
	pool_anim_fixup_t *f = &s_AnimFixups[s_AnimFixupsUsed++];
	f->slot = cmd;
	// The name is copied because the caller's buffer is gone by the time of finalising. It is
	// stored without its prefix, as resolveAnimByName compares it.
	snprintf(f->anim_name, sizeof(f->anim_name), "%s", afterColon(name));
}

} // namespace

guncmd *loaderPoolResolveAnimNow(jstream_t *s)
{
	// Unlike resolveOrDefer this leaves nothing for later: an animation that has not been parsed
	// yet gives null. The value is consumed either way. No lock is taken here.
	char name[64];
	jread_string_buf(s, name, sizeof(name));
	return name[0] ? resolveAnimByName(name) : nullptr;
}

// [SECTION] animation records

namespace {

struct CmdDesc {
	const char *name;
	u8 type;
};

// Used in both directions: opcodeElement turns a name into a type and loaderPoolEncodeOpcode a
// type into a name. The numbers must agree with encodeCommand, which spells its names differently:
// "waittime" here and "wait_ticks" there are both type 4.
const CmdDesc k_OpcodeNames[] = {
	{"end", 0}, {"showpart", 1}, {"hidepart", 2}, {"waitforzreleased", 3}, {"waittime", 4}, {"playsound", 5},
	{"include", 6}, {"random", 7}, {"repeatuntilfull", 8}, {"popoutsackofpills", 9}, {"playanimation", 10},
	{"setsoundspeed", 11},
};

struct AnimCtx {
	char name[64];
	// Index in s_Guncmds where the run starts.
	s32 first;
	s32 count;
};

// Collects the members of one command object. They may come in any order, and what they mean
// depends on "command", so encoding waits until the whole object has been read.
struct CommandFields {
	char command[64];
	char animation[64];
	s32 sound;
	s32 slot, part, value, ticks, weight, direction, speed, dont_loop, goto_trigger;
};

void commandKey(jstream_t *s, const jtok_t *k, void *ctx)
{
	CommandFields *c = (CommandFields *)ctx;
	// The table holds pointers into this call's CommandFields, so it is built anew for each key
	// and cannot be static.
	struct IntKey {
		const char *key;
		s32 *field;
	} ints[] = {{"slot", &c->slot}, {"part", &c->part}, {"value", &c->value}, {"ticks", &c->ticks},
		{"weight", &c->weight}, {"direction", &c->direction}, {"speed", &c->speed},
		{"dont_loop", &c->dont_loop}, {"goto_trigger", &c->goto_trigger}};
	if (jstream_str_eq(k, "command")) {
		jread_string_buf(s, c->command, sizeof(c->command));
	} else if (jstream_str_eq(k, "animation")) {
		jread_string_buf(s, c->animation, sizeof(c->animation));
	} else if (jstream_str_eq(k, "sound") || jstream_str_eq(k, "sound_id")) {
		c->sound = readSound(s, 0, "command.sound");
	} else {
		for (const IntKey &ik : ints) {
			if (jstream_str_eq(k, ik.key)) {
				*ik.field = jread_int(s, 0);
				return;
			}
		}
		jstream_skip_value(s);
	}
}

void encodeCommand(guncmd *cmd, const CommandFields &c)
{
	const char *n = c.command;
	// Writes all four fields, unk04 included. A branch that also resolves an animation must call
	// this first, or the resolved pointer would be overwritten with 0.
	auto set = [cmd](u8 type, u8 unk01, u16 unk02, intptr_t unk04) {
		cmd->type = type;
		cmd->unk01 = unk01;
		cmd->unk02 = unk02;
		cmd->unk04 = unk04;
	};
	if (!strcmp(n, "end")) {
		set(0, 0, 0, 0);
	} else if (!strcmp(n, "show_part")) {
		set(1, 0, (u16)c.part, c.value);
	} else if (!strcmp(n, "hide_part")) {
		set(2, 0, (u16)c.part, c.value);
	} else if (!strcmp(n, "wait_for_trigger_release")) {
		set(3, 0, (u16)c.slot, 0);
	} else if (!strcmp(n, "wait_ticks")) {
		set(4, 0, (u16)c.slot, c.ticks);
	} else if (!strcmp(n, "play_sound")) {
		set(5, 0, (u16)c.slot, c.sound);
	} else if (!strcmp(n, "include_animation")) {
		set(6, (u8)c.slot, 0, 0);
		// Either stores the run in unk04 at once or records this command for finalising.
		resolveOrDefer(cmd, c.animation);
	} else if (!strcmp(n, "random_animation")) {
		set(7, 0, (u16)c.weight, 0);
		resolveOrDefer(cmd, c.animation);
	} else if (!strcmp(n, "repeat_until_full")) {
		set(8, 0, (u16)c.slot, (intptr_t)c.dont_loop * 65536 + (c.goto_trigger & 0xffff));
	} else if (!strcmp(n, "popout_sack_of_pills")) {
		set(9, 0, (u16)c.slot, 0);
	} else if (!strcmp(n, "play_character_animation")) {
		set(10, 0, (u16)animNumberByName(c.animation, 0, "command.animation"),
				(intptr_t)c.direction * 65536 + (c.speed & 0xffff));
	} else if (!strcmp(n, "set_sound_speed")) {
		set(11, 0, (u16)c.slot, c.speed);
	} else {
		// The command keeps its place in the run with all fields zero, which is the same content
		// as "end".
		sysLogPrintf(LOG_WARNING, "LOADER.POOL.WEAPON.RESOLVE_FAIL: unknown command=\"%s\"", n);
	}
}

// Takes the next command, or logs POOL_FULL and skips the element.
guncmd *takeGuncmd(jstream_t *s, AnimCtx *a)
{
	// The element is skipped so that the array reader can go on to the next one. The count is not
	// raised, so it matches the commands really stored.
	if (s_GuncmdsUsed >= LOADER_POOL_GUNCMDS) {
		sysLogPrintf(LOG_WARNING, "LOADER.POOL.WEAPON.POOL_FULL: guncmds while parsing %s", a->name);
		jstream_skip_value(s);
		return nullptr;
	}
	// The command is taken before its element is checked. A malformed element therefore leaves a
	// zero command in the run instead of shortening it.
	guncmd *cmd = &s_Guncmds[s_GuncmdsUsed++];
	*cmd = {};
	a->count++;
	return cmd;
}

void commandElement(jstream_t *s, void *ctx)
{
	guncmd *cmd = takeGuncmd(s, (AnimCtx *)ctx);
	if (!cmd) {
		return;
	}
	if (s->cur.kind != JT_LBRACE) {
		sysLogPrintf(LOG_WARNING, "LOADER.POOL.WEAPON.SCAN_FAIL: command not an object");
		jstream_skip_value(s);
		return;
	}
	// Members the object does not mention stay 0 or empty, and are encoded as such.
	CommandFields c = {};
	jstream_read_object(s, commandKey, &c);
	encodeCommand(cmd, c);
}

// The next argument of an opcode array: a comma before it is consumed.
s32 opcodeNextInt(jstream_t *s)
{
	if (s->cur.kind == JT_COMMA) {
		jstream_advance(s);
	}
	// A short array is accepted: missing arguments read as 0 and the closing bracket is left for
	// the caller. ["waittime", 5] gives unk02 = 5 and unk04 = 0.
	if (s->cur.kind == JT_RBRACK || s->cur.kind == JT_EOF) {
		return 0;
	}
	return jread_int(s, 0);
}

// Tells whether another argument follows. It also steps over the comma in front of it, so the
// reader called next stands on the value itself.
bool opcodeAtArg(jstream_t *s)
{
	if (s->cur.kind == JT_COMMA) {
		jstream_advance(s);
	}
	return s->cur.kind != JT_RBRACK && s->cur.kind != JT_EOF;
}

void opcodeElement(jstream_t *s, void *ctx)
{
	guncmd *cmd = takeGuncmd(s, (AnimCtx *)ctx);
	if (!cmd) {
		return;
	}
	if (s->cur.kind != JT_LBRACK) {
		sysLogPrintf(LOG_WARNING, "LOADER.POOL.WEAPON.SCAN_FAIL: opcode not an array");
		jstream_skip_value(s);
		return;
	}
	jstream_advance(s);
	char mnem[32];
	// A first element that is not a string is skipped; the command stays zero
	// and the rest of the inner array is skipped below.
	bool named = s->cur.kind == JT_STRING;
	// For a first element of another kind this skips the whole value and leaves mnem empty, so the
	// stream moves on in both cases.
	jread_string_buf(s, mnem, sizeof(mnem));
	s32 type = -1;
	for (const CmdDesc &c : k_OpcodeNames) {
		if (named && !strcmp(mnem, c.name)) {
			type = c.type;
		}
	}
	if (named && type < 0) {
		sysLogPrintf(LOG_WARNING, "LOADER.POOL.WEAPON.RESOLVE_FAIL: unknown opcode mnem=\"%s\"", mnem);
	}
	if (type >= 0) {
		cmd->type = (u8)type;
		switch (type) {
		case 1: case 2: case 4: case 11:
			// The order of these two reads is the order of the arguments: ["showpart", 3, 1] gives
			// unk02 = 3 and unk04 = 1.
			cmd->unk02 = (u16)opcodeNextInt(s);
			cmd->unk04 = opcodeNextInt(s);
			break;
		case 3: case 9:
			cmd->unk02 = (u16)opcodeNextInt(s);
			break;
		case 5:
			cmd->unk02 = (u16)opcodeNextInt(s);
			// A missing sound leaves unk04 at the zero from takeGuncmd.
			if (opcodeAtArg(s)) {
				cmd->unk04 = readSound(s, 0, "playsound.sound");
			}
			break;
		case 6: case 7: {
			// Both types take a number and then an animation name, but the number goes to the
			// 8-bit unk01 for type 6 and to the 16-bit unk02 for type 7.
			s32 v = opcodeNextInt(s);
			if (type == 6) {
				cmd->unk01 = (u8)v;
			} else {
				cmd->unk02 = (u16)v;
			}
			if (opcodeAtArg(s)) {
				char name[64];
				jread_string_buf(s, name, sizeof(name));
				resolveOrDefer(cmd, name);
			}
			break;
		}
		case 8: {
			cmd->unk02 = (u16)opcodeNextInt(s);
			s32 a = opcodeNextInt(s);
			s32 b = opcodeNextInt(s);
			// Packs two numbers into one field, a above bit 16 and b in the low 16 bits: a = 1 and
			// b = 2 give 65538. The mask stops a negative b from borrowing from a: a = 1 and b =
			// -1 give 131071. The product also works for a negative a.
			cmd->unk04 = (intptr_t)a * 65536 + (b & 0xffff);
			break;
		}
		case 10: {
			if (opcodeAtArg(s)) {
				cmd->unk02 = (u16)jread_enum_or_int(s, JREF_ANIM, 0, "playanimation.anim");
			}
			s32 dir = opcodeNextInt(s);
			s32 speed = opcodeNextInt(s);
			// Packed in the same way, with the direction above bit 16 and the speed below it.
			cmd->unk04 = (intptr_t)dir * 65536 + (speed & 0xffff);
			break;
		}
		default:
			break;
		}
	}
	// Drops surplus arguments up to the inner closing bracket. Commas go the same way, since
	// skipping a token that opens nothing just advances past it. Without this the outer array
	// would take the leftovers for elements.
	while (s->cur.kind != JT_RBRACK && s->cur.kind != JT_EOF) {
		jstream_skip_value(s);
	}
	if (s->cur.kind == JT_RBRACK) {
		jstream_advance(s);
	}
}

void animationKey(jstream_t *s, const jtok_t *k, void *ctx)
{
	AnimCtx *a = (AnimCtx *)ctx;
	if (jstream_str_eq(k, "id")) {
		jread_string_buf(s, a->name, sizeof(a->name));
	} else if (jstream_str_eq(k, "name")) {
		char n[64];
		jread_string_buf(s, n, sizeof(n));
		// "id" takes precedence in either order: it overwrites what "name" stored, while "name"
		// only fills an empty field.
		if (!a->name[0]) {
			memcpy(a->name, n, sizeof(n));
		}
	} else if (jstream_str_eq(k, "commands") || jstream_str_eq(k, "opcodes")) {
		if (s->cur.kind != JT_LBRACK) {
			jstream_skip_value(s);
			return;
		}
		// The run starts at the next free command. If a record has both "commands" and "opcodes",
		// the later list becomes the run, and the earlier commands stay in the pool without an
		// entry of their own.
		a->first = s_GuncmdsUsed;
		a->count = 0;
		jstream_read_array(s, jstream_str_eq(k, "commands") ? commandElement : opcodeElement, a);
	} else {
		jstream_skip_value(s);
	}
}

// One scratch record for all animation parses; it relies on the mutex that the parse entry points
// hold.
AnimCtx s_AnimParse;

void parseAnimation(jstream_t *s)
{
	AnimCtx *a = &s_AnimParse;
	*a = {};
	// Gives a record without any command list a defined offset, with a count of 0.
	a->first = s_GuncmdsUsed;
	jstream_read_object(s, animationKey, a);
	if (!a->name[0] || s_AnimationsUsed >= LOADER_POOL_ANIMATIONS) {
		return; // its commands stay used
	}
	pool_anim_entry_t *e = &s_Animations[s_AnimationsUsed++];
	// The prefix is removed so that references with and without one find the same entry.
	snprintf(e->name, sizeof(e->name), "%s", afterColon(a->name));
	snprintf(e->source_path, sizeof(e->source_path), "%s", s_ParseAnimationSourcePath ? s_ParseAnimationSourcePath : "");
	e->cmd_offset = a->first;
	e->cmd_count = a->count;
}

// [SECTION] head, body and arena records

const char *const k_HeadBodyTypes[] = {"HEADBODYTYPE_DEFAULT", "HEADBODYTYPE_FEMALE", "HEADBODYTYPE_FEMALEGUARD",
	"HEADBODYTYPE_ZAVI", "HEADBODYTYPE_DOROZ", "HEADBODYTYPE_MRZEVAZU"};
// A name's position is the number that gets stored, so the order matters: it has to match
// loaderEnumNameForArenaLoadMode, where 1 is the canvas mode.
const char *const k_ArenaLoadModes[] = {"ARENA_LOADMODE_PLAYABLE", "ARENA_LOADMODE_CANVAS"};

template <size_t N>
s32 readNamedEnum(jstream_t *s, const char *const (&names)[N], const char *noteFormat)
{
	// A number is taken as it stands, without a check against the length of the list.
	if (s->cur.kind != JT_STRING) {
		return jread_int(s, 0);
	}
	char name[64];
	jread_string_buf(s, name, sizeof(name));
	if (!name[0]) {
		return 0;
	}
	for (size_t i = 0; i < N; i++) {
		if (!strcmp(name, names[i])) {
			return (s32)i;
		}
	}
	// noteFormat must contain exactly one %s, which receives the unknown name.
	sysLogPrintf(LOG_NOTE, noteFormat, name);
	return 0;
}

// Shared by heads and bodies. The numbers are kept at full width here and narrowed only when
// parseHeadBody stores them.
struct HeadBodyCtx {
	bool body;
	s32 num;
	s32 ismale, unk00_01, height, canvaryheight, type, filenum, handfilenum;
	f32 scale, animscale;
	char id[64];
};

void headBodyKey(jstream_t *s, const jtok_t *k, void *ctx)
{
	HeadBodyCtx *h = (HeadBodyCtx *)ctx;
	if (jstream_str_eq(k, "id")) {
		jread_string_buf(s, h->id, sizeof(h->id));
	} else if (jstream_str_eq(k, h->body ? "bodynum" : "headnum")) {
		h->num = jread_int(s, -1);
	} else if (jstream_str_eq(k, "ismale")) {
		h->ismale = jread_int(s, 0);
	} else if (jstream_str_eq(k, "unk00_01")) {
		h->unk00_01 = jread_int(s, 0);
	} else if (jstream_str_eq(k, "height")) {
		h->height = jread_int(s, 0);
	} else if (h->body && jstream_str_eq(k, "canvaryheight")) {
		// Read for bodies only; in a head record the same key falls through to the skip at the
		// end.
		h->canvaryheight = jread_int(s, 0);
	} else if (jstream_str_eq(k, "type")) {
		h->type = readNamedEnum(s, k_HeadBodyTypes,
				h->body ? "LOADER.POOL.BODY.FIELD_UNKNOWN: type=\"%s\" (defaulting to 0)"
					: "LOADER.POOL.HEAD.FIELD_UNKNOWN: type=\"%s\" (defaulting to 0)");
	} else if (jstream_str_eq(k, "mesh") || jstream_str_eq(k, "filenum")) {
		h->filenum = jread_enum_or_int(s, JREF_FILE, 0, h->body ? "body.mesh" : "head.mesh");
	} else if (jstream_str_eq(k, "scale")) {
		h->scale = jread_float(s, 1.0f);
	} else if (jstream_str_eq(k, "animscale")) {
		h->animscale = jread_float(s, 1.0f);
	} else if (h->body && (jstream_str_eq(k, "hand") || jstream_str_eq(k, "handfilenum"))) {
		h->handfilenum = jread_enum_or_int(s, JREF_FILE, 0, "body.hand");
	} else {
		jstream_skip_value(s);
	}
}

void parseHeadBody(jstream_t *s, bool body)
{
	HeadBodyCtx h = {};
	h.body = body;
	// With -1 as the start value, a record without a number fails the range check below, unless
	// the caller forces a slot.
	h.num = -1;
	h.scale = 1.0f;
	h.animscale = 1.0f;
	jstream_read_object(s, headBodyKey, &h);
	s32 forced = body ? s_ForcedBodynum : s_ForcedHeadnum;
	// A forced slot wins over the number in the record, and the stored bodynum or headnum is the
	// slot actually used.
	s32 slot = forced >= 0 ? forced : h.num;
	if (slot < 0 || slot >= LOADER_POOL_HEADBODY) {
		sysLogPrintf(LOG_WARNING,
				body ? "LOADER.POOL.BODY.RESOLVE_FAIL: bodynum=%d out of range [0,%d)"
					: "LOADER.POOL.HEAD.RESOLVE_FAIL: headnum=%d out of range [0,%d)",
				slot, LOADER_POOL_HEADBODY);
		return;
	}
	u8 *populated = body ? s_BodiesPoolPopulated : s_HeadsPoolPopulated;
	s32 *registered = body ? &s_BodiesRegistered : &s_HeadsRegistered;
	if (body) {
		body_data *b = &s_BodiesPool[slot];
		*b = {};
		b->bodynum = (s16)slot;
		// Copies the full 64 bytes of h.id, terminator included, so catalog_id must not be made
		// smaller than that.
		memcpy(b->catalog_id, h.id, sizeof(h.id));
		b->ismale = (u8)h.ismale;
		b->unk00_01 = (u8)h.unk00_01;
		b->canvaryheight = (u8)h.canvaryheight;
		b->type = (u8)h.type;
		b->height = (u16)h.height;
		b->filenum = (u16)h.filenum;
		b->scale = h.scale;
		b->animscale = h.animscale;
		b->handfilenum = (u16)h.handfilenum;
	} else {
		head_data *d = &s_HeadsPool[slot];
		*d = {};
		d->headnum = (s16)slot;
		memcpy(d->catalog_id, h.id, sizeof(h.id));
		d->ismale = (u8)h.ismale;
		d->unk00_01 = (u8)h.unk00_01;
		d->type = (u8)h.type;
		d->height = (u16)h.height;
		d->filenum = (u16)h.filenum;
		d->scale = h.scale;
		d->animscale = h.animscale;
	}
	// Parsing a slot again replaces its record but leaves the count alone.
	if (!populated[slot]) {
		(*registered)++;
	}
	populated[slot] = 1;
}

void parseHead(jstream_t *s)
{
	parseHeadBody(s, false);
}

void parseBody(jstream_t *s)
{
	parseHeadBody(s, true);
}

void arenaKey(jstream_t *s, const jtok_t *k, void *ctx)
{
	arena_data *a = (arena_data *)ctx;
	if (jstream_str_eq(k, "id")) {
		jread_string_buf(s, a->catalog_id, sizeof(a->catalog_id));
	} else if (jstream_str_eq(k, "arena_index")) {
		a->arena_index = (s16)jread_int(s, -1);
	} else if (jstream_str_eq(k, "slug")) {
		jread_string_buf(s, a->slug, sizeof(a->slug));
	} else if (jstream_str_eq(k, "category")) {
		jread_string_buf(s, a->category, sizeof(a->category));
	} else if (jstream_str_eq(k, "stagenum")) {
		a->stagenum = (s16)jread_int(s, 0);
	} else if (jstream_str_eq(k, "requirefeature")) {
		a->requirefeature = (u8)jread_int(s, 0);
	} else if (jstream_str_eq(k, "name_langid")) {
		a->name_langid = jread_int(s, 0);
	} else if (jstream_str_eq(k, "load_mode")) {
		a->load_mode = (u8)readNamedEnum(s, k_ArenaLoadModes,
				"LOADER.POOL.ARENA.FIELD_UNKNOWN: load_mode=\"%s\" (defaulting to 0)");
	} else {
		jstream_skip_value(s);
	}
}

void parseArena(jstream_t *s)
{
	arena_data a = {};
	// A record without "arena_index" stays at -1 and is turned down below, so it cannot overwrite
	// arena 0.
	a.arena_index = -1;
	jstream_read_object(s, arenaKey, &a);
	if (a.arena_index < 0 || a.arena_index >= LOADER_POOL_ARENAS) {
		sysLogPrintf(LOG_WARNING, "LOADER.POOL.ARENA.RESOLVE_FAIL: arena_index=%d out of range [0,%d)", a.arena_index,
				LOADER_POOL_ARENAS);
		return;
	}
	// The record is built in a local and stored only after the range check. A later record with
	// the same index replaces the earlier one.
	s_ArenasPool[a.arena_index] = a;
	s_ArenasRegistered++;
}

} // namespace

s32 loaderPoolParseWeaponJson(const char *text, s32 length)
{
	std::lock_guard<std::mutex> lock(poolMutex());
	s_ParseWeaponOverrideId = -1;
	return s_parseOneRecord(text, length, parseWeapon);
}

s32 loaderPoolParseWeaponJsonWithRuntimeSlot(const char *text, s32 length, s32 weaponNum)
{
	std::lock_guard<std::mutex> lock(poolMutex());
	s_ParseWeaponOverrideId = weaponNum;
	s32 r = s_parseOneRecord(text, length, parseWeapon);
	s_ParseWeaponOverrideId = -1;
	return r;
}

// Fills a custom slot with a copy of the weapon whose catalog id is templateId. Returns 1 when
// copied, 0 when the slot already has a record, and -1 for bad arguments or when no slot holds the
// template.
s32 loaderPoolAdoptWeaponRecord(const char *templateId, s32 weaponNum, const char *catalogId, s32 hasModel)
{
	if (!templateId || !templateId[0] || !catalogId || !catalogId[0] || weaponNum < LOADER_POOL_CUSTOM_WEAPON_FIRST
			|| weaponNum >= LOADER_POOL_WEAPONS) {
		return -1;
	}
	std::lock_guard<std::mutex> lock(poolMutex());
	if (s_WeaponCatalogIds[weaponNum][0]) {
		return 0; // a record parsed from the slot's own archive, or this mod's copy already, stands
	}
	s32 from = -1;
	// The loop condition ends the search at the first match. Slots with an empty id are passed
	// over.
	for (s32 i = 0; i < LOADER_POOL_WEAPONS && from < 0; i++) {
		if (i != weaponNum && s_WeaponCatalogIds[i][0] && !strcmp(s_WeaponCatalogIds[i], templateId)) {
			from = i;
		}
	}
	if (from < 0) {
		return -1;
	}
	// Sub-records are shared: the pools are append-only and never written after a parse.
	s_Weapons[weaponNum] = s_Weapons[from];
	s_BotPrefs[weaponNum] = s_BotPrefs[from];
	if (hasModel) {
		// Set on the copy only; the template's own flags do not change.
		s_Weapons[weaponNum].flags |= 0x40; // as a parsed custom-slot record with a model of its own
	}
	snprintf(s_WeaponCatalogIds[weaponNum], sizeof(s_WeaponCatalogIds[weaponNum]), "%s", catalogId);
	s_WeaponAdopted[weaponNum] = 1;
	s_WeaponsRegistered++;
	// The slot's multiplayer row takes its ammunition from the copy, as from a parsed record.
	assetCatalogRefreshWeaponPrivateSlotDefaults(weaponNum, &s_Weapons[weaponNum], &s_BotPrefs[weaponNum]);
	const weapon *w = &s_Weapons[weaponNum];
	// Either function may be missing, in which case the log line shows type 0.
	const weaponfunc *f0 = w->functions[0];
	const weaponfunc *f1 = w->functions[1];
	sysLogPrintf(LOG_NOTE,
			"LOADER.POOL.WEAPON.ADOPTED: weapon_id=%d id=%s template=%s from=%d functions[0] type=%u functions[1] type=%u",
			weaponNum, catalogId, templateId, from, f0 ? (unsigned)f0->type : 0u, f1 ? (unsigned)f1->type : 0u);
	return 1;
}

// Empties a slot again, but only if its record came from adopting; a parsed record is left alone.
// Returns 1 if something was dropped.
s32 loaderPoolDropAdoptedWeaponRecord(s32 weaponNum, const char *keepCatalogId)
{
	if (weaponNum < 0 || weaponNum >= LOADER_POOL_WEAPONS) {
		return 0;
	}
	std::lock_guard<std::mutex> lock(poolMutex());
	// A copy that already carries keepCatalogId stays. Passing null or an empty string drops the
	// copy whatever its id is.
	if (!s_WeaponAdopted[weaponNum]
			|| (keepCatalogId && keepCatalogId[0] && !strcmp(s_WeaponCatalogIds[weaponNum], keepCatalogId))) {
		return 0;
	}
	sysLogPrintf(LOG_NOTE, "LOADER.POOL.WEAPON.DROPPED: weapon_id=%d id=%s", weaponNum, s_WeaponCatalogIds[weaponNum]);
	// Only the slot's own fields are cleared. The functions and settings it pointed to are shared
	// with the template and must stay as they are.
	s_Weapons[weaponNum] = weapon{};
	s_BotPrefs[weaponNum] = aibotweaponpreference{};
	memset(s_WeaponCatalogIds[weaponNum], 0, sizeof(s_WeaponCatalogIds[weaponNum]));
	s_WeaponAdopted[weaponNum] = 0;
	s_WeaponsRegistered--;
	return 1;
}

s32 loaderPoolParseHeadJson(const char *text, s32 length)
{
	// No lock here, because the function called takes it; -1 means that the record's own number
	// decides.
	return loaderPoolParseHeadJsonForSlot(text, length, -1);
}

s32 loaderPoolParseBodyJson(const char *text, s32 length)
{
	return loaderPoolParseBodyJsonForSlot(text, length, -1);
}

s32 loaderPoolParseHeadJsonForSlot(const char *text, s32 length, s32 slot)
{
	std::lock_guard<std::mutex> lock(poolMutex());
	s_ForcedHeadnum = slot;
	s32 r = s_parseOneRecord(text, length, parseHead);
	// Cleared before the lock is released, so the next parse does not inherit this slot.
	s_ForcedHeadnum = -1;
	return r;
}

s32 loaderPoolParseBodyJsonForSlot(const char *text, s32 length, s32 slot)
{
	std::lock_guard<std::mutex> lock(poolMutex());
	s_ForcedBodynum = slot;
	s32 r = s_parseOneRecord(text, length, parseBody);
	s_ForcedBodynum = -1;
	return r;
}

s32 loaderPoolParseArenaJson(const char *text, s32 length)
{
	std::lock_guard<std::mutex> lock(poolMutex());
	return s_parseOneRecord(text, length, parseArena);
}

s32 loaderPoolParseAnimationSourceJson(const char *text, s32 length, const char *sourcePath)
{
	std::lock_guard<std::mutex> lock(poolMutex());
	const char *prev = s_ParseAnimationSourcePath;
	// Only the pointer is stored, so sourcePath has to stay valid until the parse returns.
	s_ParseAnimationSourcePath = sourcePath;
	s32 r = s_parseOneRecord(text, length, parseAnimation);
	s_ParseAnimationSourcePath = prev;
	return r;
}

s32 loaderPoolParseAnimationJson(const char *text, s32 length)
{
	return loaderPoolParseAnimationSourceJson(text, length, nullptr);
}

// [SECTION] lifecycle

namespace {

// Mods register heads and bodies in slots 152..183 before the start-up walk
// resets the pools: a record whose catalog entry a mod holds (occupied, not
// bundled) survives the reset.
template <typename T>
s32 keepModSlots(T *pool, u8 *populated, T *saved, u8 *savedFlags)
{
	s32 kept = 0;
	for (s32 i = 0; i < LOADER_POOL_HEADBODY; i++) {
		// The flag is written for every slot, which clears whatever an earlier reset left in these
		// arrays.
		savedFlags[i] = 0;
		// Slots below the expected count are not kept, whoever filled them. A record without a
		// catalog id cannot be looked up, so it is not kept either.
		if (i < LOADER_POOL_HEADBODY_EXPECTED || !populated[i] || !pool[i].catalog_id[0]) {
			continue;
		}
		const asset_entry *e = assetCatalogResolve(pool[i].catalog_id);
		if (e && e->occupied && !e->bundled) {
			saved[i] = pool[i];
			savedFlags[i] = 1;
			kept++;
		}
	}
	return kept;
}

template <typename T>
void restoreModSlots(T *pool, u8 *populated, const T *saved, const u8 *savedFlags)
{
	for (s32 i = 0; i < LOADER_POOL_HEADBODY; i++) {
		if (savedFlags[i]) {
			pool[i] = saved[i];
			// The reset has cleared the populated flags by now, so the flag must come back
			// together with the record, or the getter would still hide it.
			populated[i] = 1;
		}
	}
}

// Holding areas used only inside loaderPoolReset, while it has the mutex.
head_data s_KeptHeads[LOADER_POOL_HEADBODY];
u8 s_KeptHeadFlags[LOADER_POOL_HEADBODY];
body_data s_KeptBodies[LOADER_POOL_HEADBODY];
u8 s_KeptBodyFlags[LOADER_POOL_HEADBODY];

} // namespace

void loaderPoolReset(void)
{
	std::lock_guard<std::mutex> lock(poolMutex());
	// The records must be saved before the pools are cleared below; the flags and ids that decide
	// what is kept are wiped as well.
	const s32 keptHeads = keepModSlots(s_HeadsPool, s_HeadsPoolPopulated, s_KeptHeads, s_KeptHeadFlags);
	const s32 keptBodies = keepModSlots(s_BodiesPool, s_BodiesPoolPopulated, s_KeptBodies, s_KeptBodyFlags);
	// Pointers that were handed out earlier still point into these arrays after the reset, but at
	// zeroed records, and later at whatever is parsed into the same place.
	memset(s_Weapons, 0, sizeof(s_Weapons));
	memset(s_BotPrefs, 0, sizeof(s_BotPrefs));
	memset(s_WeaponCatalogIds, 0, sizeof(s_WeaponCatalogIds));
	memset(s_WeaponAdopted, 0, sizeof(s_WeaponAdopted));
	memset(s_WeaponFuncs, 0, sizeof(s_WeaponFuncs));
	memset(s_Ammos, 0, sizeof(s_Ammos));
	memset(s_AimSettings, 0, sizeof(s_AimSettings));
	memset(s_NoiseSettings, 0, sizeof(s_NoiseSettings));
	memset(s_RecoilSettings, 0, sizeof(s_RecoilSettings));
	memset(s_Vibrations, 0, sizeof(s_Vibrations));
	memset(s_Gunviscmds, 0, sizeof(s_Gunviscmds));
	memset(s_Partvis, 0, sizeof(s_Partvis));
	memset(s_Guncmds, 0, sizeof(s_Guncmds));
	memset(s_Animations, 0, sizeof(s_Animations));
	memset(s_AnimFixups, 0, sizeof(s_AnimFixups));
	memset(s_HeadsPool, 0, sizeof(s_HeadsPool));
	memset(s_HeadsPoolPopulated, 0, sizeof(s_HeadsPoolPopulated));
	memset(s_BodiesPool, 0, sizeof(s_BodiesPool));
	memset(s_BodiesPoolPopulated, 0, sizeof(s_BodiesPoolPopulated));
	memset(s_ArenasPool, 0, sizeof(s_ArenasPool));
	// The counters must go back to zero together with the arrays, or new records would be placed
	// after a stretch of empty ones.
	s_WeaponsRegistered = s_WeaponFuncsUsed = s_AmmosUsed = s_AimSettingsUsed = 0;
	s_NoiseSettingsUsed = s_RecoilSettingsUsed = s_VibrationsUsed = s_GunviscmdsUsed = 0;
	s_PartvisUsed = s_GuncmdsUsed = s_AnimationsUsed = s_AnimFixupsUsed = 0;
	s_HeadsRegistered = s_BodiesRegistered = s_ArenasRegistered = 0;
	// Turns the getters off until loaderPoolFinalize has run again.
	s_LoaderActive = s_HeadsLoaderActive = s_BodiesLoaderActive = s_ArenasLoaderActive = 0;
	restoreModSlots(s_HeadsPool, s_HeadsPoolPopulated, s_KeptHeads, s_KeptHeadFlags);
	restoreModSlots(s_BodiesPool, s_BodiesPoolPopulated, s_KeptBodies, s_KeptBodyFlags);
	// The counts restart from the records just restored, so kept records alone are enough to make
	// their kind active at finalising.
	s_HeadsRegistered = keptHeads;
	s_BodiesRegistered = keptBodies;
}

// Has to run after the parses: kinds with no record by then stay inactive, and deferred references
// are looked up among the animations present now.
void loaderPoolFinalize(void)
{
	std::lock_guard<std::mutex> lock(poolMutex());
	// Cleared first, so the fields not set below are zero.
	s_DefaultAim = {};
	s_DefaultAim.guntransup = 3.0f;
	s_DefaultAim.guntransdown = 8.0f;
	s_DefaultAim.guntransside = 15.0f;
	s_DefaultAim.aimdamppal = 0.9721f;
	s_DefaultAim.aimdamp = 0.9767f;
	s_DefaultAim.tracktype = 1;
	s_DefaultAim.flags = 2;
	s_DefaultNoise = {};
	s_DefaultNoise.decbasespeed = 1.0f;
	s_DefaultNoise.decremspeed = 6.0f;
	// The four kinds are switched on separately: an archive set with weapons but no arenas leaves
	// the arena getters returning null.
	if (s_WeaponsRegistered > 0) {
		s_LoaderActive = 1;
	}
	if (s_HeadsRegistered > 0) {
		s_HeadsLoaderActive = 1;
	}
	if (s_BodiesRegistered > 0) {
		s_BodiesLoaderActive = 1;
	}
	if (s_ArenasRegistered > 0) {
		s_ArenasLoaderActive = 1;
	}
	s32 resolved = 0;
	s32 unresolved = 0;
	// The list is walked but not emptied, so its length can still be reported below and by
	// loaderPoolGetUsage.
	for (s32 i = 0; i < s_AnimFixupsUsed; i++) {
		pool_anim_fixup_t *f = &s_AnimFixups[i];
		if (!f->slot) {
			continue;
		}
		// All animations parsed so far are known now, so the order in which the archives were read
		// no longer matters.
		guncmd *run = resolveAnimByName(f->anim_name);
		if (run) {
			f->slot->unk04 = (intptr_t)run;
			resolved++;
		} else {
			unresolved++;
			sysLogPrintf(LOG_WARNING,
					"LOADER.POOL.WEAPON.FIXUP_MISS: unresolved animation '%s' referenced by GUNCMD_INCLUDE/RANDOM -- "
					"unk04 left NULL, bgunStartAnimation will skip-guard at runtime",
					f->anim_name);
		}
	}
	if (s_AnimFixupsUsed > 0) {
		sysLogPrintf(LOG_NOTE, "LOADER.POOL.WEAPON.FIXUP: deferred=%d resolved=%d unresolved=%d", s_AnimFixupsUsed,
				resolved, unresolved);
	}
	sysLogPrintf(LOG_NOTE,
			"LOADER.POOL.WEAPON.OK: active=%d weapons=%d animations=%d funcs=%d ammos=%d aim=%d noise=%d recoil=%d "
			"guncmds=%d gunvis=%d partvis=%d vibrations=%d",
			s_LoaderActive, s_WeaponsRegistered, s_AnimationsUsed, s_WeaponFuncsUsed, s_AmmosUsed, s_AimSettingsUsed,
			s_NoiseSettingsUsed, s_RecoilSettingsUsed, s_GuncmdsUsed, s_GunviscmdsUsed, s_PartvisUsed, s_VibrationsUsed);
	sysLogPrintf(LOG_NOTE, "LOADER.POOL.HEAD.OK: active=%d heads=%d (expected=%d)", s_HeadsLoaderActive,
			s_HeadsRegistered, LOADER_POOL_HEADBODY_EXPECTED);
	sysLogPrintf(LOG_NOTE, "LOADER.POOL.BODY.OK: active=%d bodies=%d (expected=%d)", s_BodiesLoaderActive,
			s_BodiesRegistered, LOADER_POOL_HEADBODY_EXPECTED);
	sysLogPrintf(LOG_NOTE, "LOADER.POOL.ARENA.OK: active=%d arenas=%d (expected=%d)", s_ArenasLoaderActive,
			s_ArenasRegistered, LOADER_POOL_ARENAS);
}

// [SECTION] getters

s32 loaderPoolIsActive(void)
{
	return s_LoaderActive;
}

weapon *loaderPoolGetWeapon(s32 weaponNum)
{
	// A slot in range that holds no record still gives a pointer, to a zeroed weapon.
	// loaderPoolGetWeaponCatalogId tells the two apart by returning null for it.
	return s_LoaderActive && weaponNum >= 0 && weaponNum < LOADER_POOL_WEAPONS ? &s_Weapons[weaponNum] : nullptr;
}

aibotweaponpreference *loaderPoolGetBotPref(s32 weaponNum)
{
	return s_LoaderActive && weaponNum >= 0 && weaponNum < LOADER_POOL_WEAPONS ? &s_BotPrefs[weaponNum] : nullptr;
}

const char *loaderPoolGetWeaponCatalogId(s32 weaponNum)
{
	if (!s_LoaderActive || weaponNum < 0 || weaponNum >= LOADER_POOL_WEAPONS || !s_WeaponCatalogIds[weaponNum][0]) {
		return nullptr;
	}
	return s_WeaponCatalogIds[weaponNum];
}

s32 loaderPoolGetWeaponsRegistered(void)
{
	// Not tied to the active flag, so the count can be read before finalising.
	return s_WeaponsRegistered;
}

invaimsettings *loaderPoolGetDefaultAim(void)
{
	return s_LoaderActive ? &s_DefaultAim : nullptr;
}

noisesettings *loaderPoolGetDefaultNoise(void)
{
	return s_LoaderActive ? &s_DefaultNoise : nullptr;
}

s32 loaderPoolGetAnimationCount(void)
{
	return s_LoaderActive ? s_AnimationsUsed : 0;
}

const char *loaderPoolGetAnimationName(s32 index)
{
	return s_LoaderActive && index >= 0 && index < s_AnimationsUsed ? s_Animations[index].name : nullptr;
}

s32 loaderPoolGetAnimationOpcodes(s32 index, guncmd **outFirst, s32 *outCount)
{
	// On failure the output arguments are left untouched, so callers must test the result before
	// using them.
	if (!s_LoaderActive || index < 0 || index >= s_AnimationsUsed) {
		return 0;
	}
	if (outFirst) {
		*outFirst = &s_Guncmds[s_Animations[index].cmd_offset];
	}
	if (outCount) {
		*outCount = s_Animations[index].cmd_count;
	}
	return 1;
}

namespace {

const pool_anim_entry_t *animationForCmds(const guncmd *cmds)
{
	if (!s_LoaderActive || !cmds) {
		return nullptr;
	}
	for (s32 i = 0; i < s_AnimationsUsed; i++) {
		// Only the first command of a run identifies its animation; a pointer into the middle of a
		// run gives null.
		if (&s_Guncmds[s_Animations[i].cmd_offset] == cmds) {
			return &s_Animations[i];
		}
	}
	return nullptr;
}

} // namespace

const char *loaderPoolAnimationNameForCmds(const guncmd *cmds)
{
	const pool_anim_entry_t *e = animationForCmds(cmds);
	return e ? e->name : nullptr;
}

const char *loaderPoolAnimationSourceForCmds(const guncmd *cmds)
{
	const pool_anim_entry_t *e = animationForCmds(cmds);
	// An animation parsed through loaderPoolParseAnimationJson has no source path, and that is
	// reported as null and not as an empty string.
	return e && e->source_path[0] ? e->source_path : nullptr;
}

s32 loaderPoolEncodeOpcode(const guncmd *cmd, char *buf, s32 size)
{
	if (!cmd || !buf || size <= 0) {
		return 0;
	}
	const char *mnem = "unknown";
	for (const CmdDesc &c : k_OpcodeNames) {
		if (c.type == cmd->type) {
			mnem = c.name;
		}
	}
	// Writes unk01 in every case, so this is not the argument layout opcodeElement reads: a wait
	// of type 4 with unk02 = 5 comes out as [waittime, 0, 5, 0]. Where unk04 holds a resolved run,
	// its address is printed as a number. Text that does not fit is cut, and the result is still
	// 1.
	snprintf(buf, (size_t)size, "[%s, %u, %u, %lld]", mnem, (unsigned)cmd->unk01, (unsigned)cmd->unk02,
			(long long)cmd->unk04);
	return 1;
}

s32 loaderPoolHeadsActive(void)
{
	return s_HeadsLoaderActive;
}

head_data *loaderPoolGetHead(s32 headnum)
{
	// Unlike the weapon getter, this returns null for a slot in range that was not filled.
	if (!s_HeadsLoaderActive || headnum < 0 || headnum >= LOADER_POOL_HEADBODY || !s_HeadsPoolPopulated[headnum]) {
		return nullptr;
	}
	return &s_HeadsPool[headnum];
}

s32 loaderPoolGetHeadsRegistered(void)
{
	return s_HeadsRegistered;
}

s32 loaderPoolBodiesActive(void)
{
	return s_BodiesLoaderActive;
}

body_data *loaderPoolGetBody(s32 bodynum)
{
	if (!s_BodiesLoaderActive || bodynum < 0 || bodynum >= LOADER_POOL_HEADBODY || !s_BodiesPoolPopulated[bodynum]) {
		return nullptr;
	}
	return &s_BodiesPool[bodynum];
}

s32 loaderPoolGetBodiesRegistered(void)
{
	return s_BodiesRegistered;
}

s32 loaderPoolArenasActive(void)
{
	return s_ArenasLoaderActive;
}

arena_data *loaderPoolGetArena(s32 index)
{
	// There is no populated flag for arenas, so an index in range without a record gives a zeroed
	// arena.
	return s_ArenasLoaderActive && index >= 0 && index < LOADER_POOL_ARENAS ? &s_ArenasPool[index] : nullptr;
}

s32 loaderPoolGetArenasRegistered(void)
{
	return s_ArenasRegistered;
}

void loaderPoolGetUsage(loader_pool_usage_t *out)
{
	if (!out) {
		return;
	}
	// The lock makes all the counters come from the same moment, not from the middle of a parse.
	std::lock_guard<std::mutex> lock(poolMutex());
	*out = {s_WeaponFuncsUsed, s_AmmosUsed, s_AimSettingsUsed, s_NoiseSettingsUsed, s_RecoilSettingsUsed,
		s_VibrationsUsed, s_GunviscmdsUsed, s_PartvisUsed, s_GuncmdsUsed, s_AnimationsUsed, s_AnimFixupsUsed};
}
