/*
 * Random bytes as a stage AI list: checked as the stage loader checks one,
 * then run on a fixture character beside a second one, with the
 * pre-emption bits and special lists the first byte chooses. Whatever the
 * bytes, nothing is read outside the list, no run outlasts the step limit,
 * and a refused list idles.
 *
 * With the first byte's top bit the input is a walk: the next bytes give a
 * path (its length field, loop flag and four pad numbers, any of them out
 * of the stage), pad flags for four waypoints of the arena's routes, and
 * the two characters' path ids; then the list runs through 600 frames of
 * the headless tick loop, so that the walking, patrolling, spawning and
 * placing commands the list holds (with whatever operands) drive routes,
 * steering, lifts and unseen movement.
 *
 * With the walk bit and 0x20 the walk header is followed by an attack
 * header: the weapons of both characters' hands (the fixture weapon set's
 * kinds, as this target's own records), four attack configurations with
 * any windows, limits and animation numbers, which group (or a missing or
 * empty one) each of the 32 sectors of every stand and kneel table takes,
 * and how long the walking and rolling lists are. The rest of the input is
 * then not a list but a script of attack commands (stand, kneel, lie, walk,
 * run, roll, modify, grenade) with any operands, built into a checked list
 * that loops, run for 600 frames.
 *
 * With the walk bit and 0x10 (without 0x20) the walk header is followed by
 * a command header (both characters' teams and squadrons, their targets
 * and pad presets, chrflags bits) and the rest is a script drawn from every
 * built command of the table (chraicommands_list.h, so commands join as
 * they are built): two bytes pick the opcode, the command's operands come
 * from the input as they are, and every command's labels land near it.
 * The script loops through 600 frames of the tick loop on both characters.
 */
#include <stdint.h>
#include <string.h>

#include <deque>
#include <vector>

#include "chrtick.h"
#include "game/body.h"
#include "game/chraction.h"
#include "game/guntypes.h"
#include "game/weaponobj.h"
#include "game/weapontypes.h"
#include "loaderpool.h"
#include "game/ailist_bytecode.h"
#include "game/chrai.h"
#include "game/pad.h"
#include "game/setup.h"
#include "lib/ailist.h"
#include "lib/vars.h"

namespace {

constexpr size_t NAV_HEADER = 1 + 2 + 1 + 4 * 2 + 4 * 3 + 2;
constexpr u32 NAV_PADFLAGS = PADFLAG_LIFTENTRY | PADFLAG_ONLIFT | PADFLAG_NOSHORTCUT | PADFLAG_DUCK | PADFLAG_YIGNORE
	| PADFLAG_CROUCH;

u16 s_word(const uint8_t *p)
{
	return (u16)((p[0] << 8) | p[1]);
}

// [SECTION] the attack mode: weapons, tables and a script of attack commands

constexpr size_t ATTACK_CFGS = 4;
constexpr size_t ATTACK_CFG_BYTES = 2 + 17;
constexpr size_t ATTACK_HEADER = 4 + 1 + ATTACK_CFGS * ATTACK_CFG_BYTES + 32 + 2;

/* The fixture weapon set's kinds (flag 0x10 usable by guards, 0x8 one-handed). */
struct FuzzArmoury {
	weapon *byNum[WEAPON_NUM_RUNTIME] = {};
	std::deque<weapon> weapons;
	std::deque<weaponfunc_any_t> funcs;
	std::deque<inventory_ammo> ammos;
	void add(s32 num, s32 type, u32 flags, s16 clip)
	{
		funcs.emplace_back();
		memset((void *)&funcs.back(), 0, sizeof(weaponfunc_any_t));
		funcs.back().base.type = type;
		if (type == 0x101) {
			funcs.back().shootauto.maxrpm = 900;
		} else if (type == 0x201) {
			funcs.back().shootprojectile.speed = 30;
			funcs.back().shootprojectile.timer60 = -1;
		}
		ammos.emplace_back();
		memset((void *)&ammos.back(), 0, sizeof(inventory_ammo));
		ammos.back().clipsize = clip;
		weapons.emplace_back();
		memset((void *)&weapons.back(), 0, sizeof(weapon));
		weapons.back().functions[0] = &funcs.back().base;
		weapons.back().ammos[0] = &ammos.back();
		weapons.back().flags = flags;
		byNum[num] = &weapons.back();
	}
	FuzzArmoury()
	{
		add(WEAPON_RADUVU2, 0x1, 0x18, 12);
		add(WEAPON_AR34, 0x101, 0x10, 30);
		add(WEAPON_SHOTGUN, 0x1, 0x10, 8);
		add(WEAPON_SNIPERRIFLE, 0x1, 0x10, 8);
		add(WEAPON_ROCKETLAUNCHER, 0x201, 0x10, 1);
		add(WEAPON_GRENADE, 0x1, 0x8, 1);
	}
};
FuzzArmoury *s_Armoury = nullptr;

const s32 s_kinds[] = {0, WEAPON_RADUVU2, WEAPON_AR34, WEAPON_SHOTGUN, WEAPON_SNIPERRIFLE, WEAPON_ROCKETLAUNCHER,
	WEAPON_GRENADE};

/* The tables the attack mode installs, with what they held before. */
struct AttackTables {
	attackanimconfig cfgs[ATTACK_CFGS + 1] = {};
	attackanimconfig emptycfg[1] = {};
	attackanimgroup groups[ATTACK_CFGS + 1] = {};
	attackanimconfig walk[9] = {};
	attackanimconfig roll[21] = {};
	attackanimgroup *saved[6][2][32] = {};
	attackanimconfig *savedwalk = nullptr, *savedroll = nullptr;
	std::deque<weaponobj> gunobjs;
	std::deque<prop> gunprops;

	static attackanimgroup *(*table(s32 i))[32]
	{
		attackanimgroup *(*t[6])[32] = {g_StandHeavyAttackAnims, g_StandLightAttackAnims, g_StandDualAttackAnims,
			g_KneelHeavyAttackAnims, g_KneelLightAttackAnims, g_KneelDualAttackAnims};
		return t[i];
	}
	void install(const uint8_t *h)
	{
		for (size_t i = 0; i < ATTACK_CFGS; i++) {
			const uint8_t *c = h + 5 + i * ATTACK_CFG_BYTES;
			attackanimconfig &cfg = cfgs[i];
			// Any animation number, including ones the stage lacks; zero would end a list early.
			cfg.animnum = (s16)(s_word(c) % 1200 + 1);
			f32 *fields[17] = {&cfg.unk04, &cfg.unk08, &cfg.unk0c, &cfg.unk10, &cfg.unk14, &cfg.unk18, &cfg.unk1c,
				&cfg.unk20, &cfg.unk24, &cfg.unk28, &cfg.unk2c, &cfg.unk30, &cfg.unk34, &cfg.unk38, &cfg.unk3c,
				&cfg.unk40, &cfg.unk44};
			for (s32 f = 0; f < 17; f++) {
				*fields[f] = (f32)(s8)c[2 + f] * (f >= 11 || f == 2 ? 0.05f : 1.0f);
			}
		}
		for (size_t i = 0; i < ATTACK_CFGS; i++) {
			// A counted group of one, or one counted at start-up (its list ends at the zero entry after it).
			groups[i] = {&cfgs[i], (h[5 + i * ATTACK_CFG_BYTES] & 0x80) ? -1 : 1};
		}
		cfgs[ATTACK_CFGS] = attackanimconfig{};
		groups[ATTACK_CFGS] = {emptycfg, 0};
		const uint8_t *sectors = h + 5 + ATTACK_CFGS * ATTACK_CFG_BYTES;
		for (s32 t = 0; t < 6; t++) {
			for (s32 r = 0; r < 2; r++) {
				for (s32 s = 0; s < 32; s++) {
					saved[t][r][s] = table(t)[r][s];
					const u8 pick = (u8)((sectors[s] >> (t % 4)) % 6);
					table(t)[r][s] = pick < 5 ? &groups[pick] : nullptr;
				}
			}
		}
		const uint8_t *lens = sectors + 32;
		for (s32 i = 0; i < 8; i++) {
			walk[i] = cfgs[i % ATTACK_CFGS];
		}
		walk[lens[0] % 9] = attackanimconfig{};
		walk[8] = attackanimconfig{};
		for (s32 i = 0; i < 20; i++) {
			roll[i] = cfgs[(i + 1) % ATTACK_CFGS];
		}
		roll[lens[1] % 21] = attackanimconfig{};
		roll[20] = attackanimconfig{};
		savedwalk = g_WalkAttackAnims;
		savedroll = g_RollAttackAnims;
		g_WalkAttackAnims = walk;
		g_RollAttackAnims = roll;
	}
	void arm(chrdata *chr, s32 hand, u8 kind)
	{
		const s32 num = s_kinds[kind % (sizeof(s_kinds) / sizeof(s_kinds[0]))];
		if (!num) {
			chr->weapons_held[hand] = nullptr;
			return;
		}
		gunobjs.emplace_back();
		gunobjs.back().gunsettings = {(u8)num, 0, 0, 0};
		gunprops.emplace_back();
		gunprops.back().type = PROPTYPE_WEAPON;
		gunprops.back().weapon = &gunobjs.back();
		chr->weapons_held[hand] = &gunprops.back();
	}
	~AttackTables()
	{
		if (!savedwalk) {
			return;
		}
		for (s32 t = 0; t < 6; t++) {
			for (s32 r = 0; r < 2; r++) {
				for (s32 s = 0; s < 32; s++) {
					table(t)[r][s] = saved[t][r][s];
				}
			}
		}
		g_WalkAttackAnims = savedwalk;
		g_RollAttackAnims = savedroll;
	}
};

/* A script of attack commands with any operands, as a list that starts at label 0 and loops back to it. Each
 * command branches to a label of its own just after it, so that a started attack falls through to the next one. */
std::vector<u8> s_attackScript(const uint8_t *p, size_t n)
{
	std::vector<u8> list = {0x00, 0x02, 0x00};
	static const u16 withentity[] = {0x0015, 0x0016, 0x0017, 0x01ba, 0x001b};
	static const u16 plain[] = {0x0012, 0x0013, 0x0014};
	size_t i = 0;
	u8 label = 1;
	while (i < n && label < 255) {
		const u8 sel = p[i++];
		if ((sel & 0x80) && i + 4 <= n) {
			const u16 cmd = withentity[(sel & 0x7f) % 5];
			list.insert(list.end(), {(u8)(cmd >> 8), (u8)cmd, p[i], p[i + 1], p[i + 2], p[i + 3], label});
			i += 4;
		} else if (sel & 0x40) {
			const u16 cmd = plain[(sel & 0x3f) % 3];
			list.insert(list.end(), {(u8)(cmd >> 8), (u8)cmd, label});
		} else {
			list.insert(list.end(), {0x00, 0x03}); // yield
			continue;
		}
		list.insert(list.end(), {0x00, 0x02, label++});
	}
	list.insert(list.end(), {0x00, 0x03, 0x00, 0x01, 0x00, 0x00, 0x04});
	return list;
}

// [SECTION] the command mode: every built command with any operands

/* Every built opcode but the print (its length is its text's), from the table's own list. */
const std::vector<u16> &s_builtOpcodes()
{
	static const std::vector<u16> ops = [] {
		std::vector<u16> v;
#define AI_COMMAND(opcode, name) if ((opcode) != AI_OPCODE_PRINT) v.push_back(opcode);
#include "../../src/game/chr/chraicommands_list.h"
#undef AI_COMMAND
		return v;
	}();
	return ops;
}

constexpr size_t COMMAND_HEADER = 2 * 6 + 4;

/* A script of built commands with any operands, from label 0 looping back to it; label 0 and labels 1 to 7, each
 * followed by a yield, stand every few commands so that branches land both ahead and behind. */
std::vector<u8> s_commandScript(const uint8_t *p, size_t n)
{
	const std::vector<u16> &ops = s_builtOpcodes();
	std::vector<u8> list = {0x00, 0x02, 0x00, 0x00, 0x03};
	size_t i = 0;
	u32 count = 0;
	while (i + 2 <= n && count < 400) {
		const u16 op = ops[s_word(p + i) % ops.size()];
		i += 2;
		const u32 len = chraiCommandLengthForOpcode(op);
		if (len < 2 || i + (len - 2) > n) {
			break;
		}
		list.push_back((u8)(op >> 8));
		list.push_back((u8)op);
		list.insert(list.end(), p + i, p + i + (len - 2));
		i += len - 2;
		if (++count % 3 == 0) {
			// A yield after each label ends a frame's run there, as lists are written, not at the step limit.
			list.insert(list.end(), {0x00, 0x02, (u8)(1 + count / 3 % 7), 0x00, 0x03});
		}
	}
	for (u8 label = 1; label < 8; label++) {
		list.insert(list.end(), {0x00, 0x02, label});
	}
	list.insert(list.end(), {0x00, 0x03, 0x00, 0x01, 0x00, 0x00, 0x04});
	return list;
}

void s_setUpCommands(chrdata *self, chrdata *other, const uint8_t *h)
{
	chrdata *chrs[] = {self, other};
	for (s32 i = 0; i < 2; i++) {
		chrdata *chr = chrs[i];
		const uint8_t *c = h + 6 * i;
		chr->team = c[0];
		chr->squadron = (u8)(c[1] % 16);
		chr->target = (c[2] & 1) ? (s16)(chrs[1 - i]->prop - g_Vars.props) : (c[2] & 2) ? -1 : -2;
		chr->padpreset1 = (s16)s_word(c + 3);
		chr->chrflags |= (u32)c[5] << 2 & (CHRC_NEARMISS | CHRC_DRAWN | CHRC_DAMAGED);
	}
	self->maxdamage = (f32)(h[12] % 16);
	self->damage = (f32)(h[13] % 16);
	other->cshield = (f32)(h[14] % 8);
	qvtest::chrStageDifficulty() = h[15] % 4;
}

void s_setUpLists(chrdata *self, chrdata *other, u8 mode, ailist *rows)
{
	for (chrdata *chr : {self, other}) {
		chr->ailist = rows[0].list;
		chr->aioffset = 0;
		chr->aishotlist = (mode & 1) ? 1025 : -1;
		chr->aishootingatmelist = (mode & 2) ? 1025 : 0;
		chr->aidarkroomlist = (mode & 4) ? 1025 : -1;
		chr->aireturnlist = (mode & 8) ? 1025 : 3;
		chr->dodgerating = 50;
		chr->maxdodgerating = 100;
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1) {
		return 0;
	}
	const u8 mode = data[0];
	const bool walk = (mode & 0x80) != 0;
	if (walk && size < NAV_HEADER) {
		return 0;
	}
	const bool attack = walk && (mode & 0x20) != 0;
	if (attack && size < NAV_HEADER + ATTACK_HEADER) {
		return 0;
	}
	const bool commands = walk && !attack && (mode & 0x10) != 0;
	if (commands && size < NAV_HEADER + COMMAND_HEADER) {
		return 0;
	}
	static FuzzArmoury armoury;
	s_Armoury = attack ? &armoury : nullptr;
	AttackTables tables;
	qvtest::chrStageDifficulty() = 1;
	qvtest::ChrTickWorld world(6);
	chrdata *self = world.create(1, 0);
	chrdata *other = world.create(2, 2);
	if (!self || !other) {
		return 0;
	}
	const uint8_t *rest = data + 1;
	size_t restsize = size - 1;

	std::vector<s32> pads;
	path paths[2] = {};
	if (walk) {
		const uint8_t *h = data + 1;
		const u16 len = s_word(h);
		const u8 flags = h[2];
		for (s32 i = 0; i < 4; i++) {
			// Pad numbers as a mod might write them: negative, beyond the stage, anything.
			pads.push_back((s32)(s16)s_word(h + 3 + 2 * i));
		}
		pads.push_back(-1);
		paths[0].pads = pads.data();
		paths[0].id = 7;
		paths[0].flags = flags;
		paths[0].len = len;
		g_StageSetup.paths = paths;
		for (s32 i = 0; i < 4; i++) {
			const uint8_t *f = h + 11 + 3 * i;
			const s32 padnum = qvtest::ChrTickWorld::ROUTE_PAD + (f[0] % 19);
			padSetFlag(padnum, (((u32)f[1] << 8) | f[2]) << 4 & NAV_PADFLAGS);
		}
		self->path = (s8)h[23];
		other->path = (s8)h[24];
		rest = data + NAV_HEADER;
		restsize = size - NAV_HEADER;
		g_Rooms[1].flags = (u16)((g_Rooms[1].flags & ~ROOMFLAG_ONSCREEN) | ((mode & 0x40) ? ROOMFLAG_ONSCREEN : 0));
	}

	std::vector<u8> script;
	if (attack) {
		const uint8_t *h = data + NAV_HEADER;
		tables.install(h);
		tables.arm(self, 0, h[0]);
		tables.arm(self, 1, h[1]);
		tables.arm(other, 0, h[2]);
		tables.arm(other, 1, h[3]);
		const s16 otherprop = (s16)(other->prop - g_Vars.props), selfprop = (s16)(self->prop - g_Vars.props);
		self->target = (h[4] & 1) ? otherprop : -2;
		other->target = (h[4] & 2) ? selfprop : -2;
		self->lastwalk60 = other->lastwalk60 = -1000;
		script = s_attackScript(h + ATTACK_HEADER, size - NAV_HEADER - ATTACK_HEADER);
		rest = script.data();
		restsize = script.size();
	}
	if (commands) {
		s_setUpCommands(self, other, data + NAV_HEADER);
		script = s_commandScript(data + NAV_HEADER + COMMAND_HEADER, size - NAV_HEADER - COMMAND_HEADER);
		rest = script.data();
		restsize = script.size();
	}

	// The list lives in a buffer of its own size, so a read past it is caught.
	std::vector<u8> bytes(rest, rest + restsize);
	u8 *list = bytes.empty() ? nullptr : bytes.data();
	ailist rows[] = {{list, 1025}, {nullptr, 0}};
	chraiRegisterStageLists(rows, list ? 1 : 0, list ? list + bytes.size() : nullptr);
	g_StageSetup.ailists = rows;
	g_NumLvAilists = list ? 1 : 0;
	s_setUpLists(self, other, mode, rows);

	if (walk) {
		for (s32 frame = 0; frame < 600; frame++) {
			world.frame();
		}
	} else {
		for (s32 tick = 0; tick < 4; tick++) {
			self->chrflags |= (mode & 0x10) ? 0x00200000 : 0;
			self->chrflags |= (mode & 0x20) ? 0x08000000 : 0;
			self->darkroomthing = (mode & 0x40) ? 1 : 0;
			chraiExecute(self, PROPTYPE_CHR);
			chraiExecute(other, PROPTYPE_CHR);
		}
	}
	g_StageSetup.ailists = nullptr;
	g_NumLvAilists = 0;
	chraiForgetStageLists();
	s_Armoury = nullptr;
	return 0;
}

extern "C" weapon *catalogManagerGetWeaponByIndex(s32 weaponId)
{
	if (weaponId < 0 || weaponId >= WEAPON_NUM_RUNTIME) {
		return nullptr;
	}
	if (s_Armoury && s_Armoury->byNum[weaponId]) {
		return s_Armoury->byNum[weaponId];
	}
	return loaderPoolGetWeapon(weaponId);
}
