// Typed runtime pools and the weapon record parser: head, body, arena and
// animation records, deferred animation references, opcode text, function
// layouts chosen by `_struct`, storing and the pools' caps.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <string>

#include "assetcatalog.h"
#include "log_fixture.h"
#include "loaderpool.h"

namespace {

// Passes the text as pointer and length, the form the record parsers take, and hands back the
// parser's own result so that a test can assert on it.
s32 parse(s32 (*fn)(const char *, s32), const std::string &t)
{
	return fn(t.data(), (s32)t.size());
}

// The pools and the catalog are global state shared by the tests. Both are put back to empty
// before a test, and the pools again after it, so that counts and slots seen here come from this
// test's own records.
class LoaderPool : public ::testing::Test {
protected:
	void SetUp() override
	{
		assetCatalogClear();
		assetCatalogInit();
		loaderPoolReset();
	}
	void TearDown() override { loaderPoolReset(); }
};

// Follows records from the parsers into their slots. Heads, bodies and arenas are parsed first,
// then finalised, then read back through the getters, with refused numbers and unknown names mixed
// in.
TEST_F(LoaderPool, HeadBodyAndArenaSlots)
{
	LogMark mark;
	const std::string noNum = R"({"id":"base:head_x","type":"HEADBODYTYPE_FEMALE","mesh":"FILE_AA51ELV02M","scale":2.5})";
	// The parser returns 1 even though nothing is stored: a missing headnum reads as -1, and the
	// refusal shows in the log line checked next.
	EXPECT_EQ(1, parse(loaderPoolParseHeadJson, noNum));
	EXPECT_EQ(1u, mark.count("LOADER.POOL.HEAD.RESOLVE_FAIL: headnum=-1 out of range [0,184)"));
	// The same text is accepted once the caller names the slot. The record takes 160 as its
	// headnum, which is read back after finalising.
	EXPECT_EQ(1, loaderPoolParseHeadJsonForSlot(noNum.data(), (s32)noNum.size(), 160));
	const std::string head3 = R"({"id":"base:h3","headnum":3})";
	parse(loaderPoolParseHeadJson, head3);
	// Parsing head 3 twice fills one slot, so the summary below says heads=2: slot 160 and slot 3.
	parse(loaderPoolParseHeadJson, head3);

	const std::string doroz = R"({"bodynum":7,"type":"HEADBODYTYPE_DOROZ","hand":667,"canvaryheight":1})";
	const std::string odd = R"({"bodynum":8,"type":"HEADBODYTYPE_NOPE"})";
	parse(loaderPoolParseBodyJson, doroz);
	// An unknown type name does not drop the record. Body 8 is stored with type 0, as the getter
	// shows further down.
	parse(loaderPoolParseBodyJson, odd);
	EXPECT_EQ(1u, mark.count("LOADER.POOL.BODY.FIELD_UNKNOWN: type=\"HEADBODYTYPE_NOPE\" (defaulting to 0)"));

	const std::string arena = R"({"arena_index":9,"slug":"yard","load_mode":"ARENA_LOADMODE_CANVAS","stagenum":31})";
	parse(loaderPoolParseArenaJson, arena);
	parse(loaderPoolParseArenaJson, arena);
	// Arena indices run from 0 to 46, so 47 is the first one refused. The two records for index 9
	// are both counted, which gives arenas=2 in the summary; heads, in contrast, count distinct
	// slots.
	parse(loaderPoolParseArenaJson, R"({"arena_index":47})");
	EXPECT_EQ(1u, mark.count("LOADER.POOL.ARENA.RESOLVE_FAIL: arena_index=47 out of range [0,47)"));

	EXPECT_EQ(nullptr, loaderPoolGetHead(3)); // not active before finalising
	loaderPoolFinalize();
	// The expected figure is for information: the pool becomes active with 2 heads out of 152.
	EXPECT_EQ(1u, mark.count("LOADER.POOL.HEAD.OK: active=1 heads=2 (expected=152)"));
	EXPECT_EQ(1u, mark.count("LOADER.POOL.ARENA.OK: active=1 arenas=2 (expected=47)"));
	EXPECT_EQ(2, loaderPoolGetHeadsRegistered());
	head_data *h = loaderPoolGetHead(160);
	ASSERT_NE(nullptr, h);
	EXPECT_EQ(160, h->headnum);
	EXPECT_EQ(1, h->type);
	EXPECT_EQ(667, h->filenum);
	EXPECT_FLOAT_EQ(2.5f, h->scale);
	// The record gives no animscale, so it falls back to 1.0, while scale keeps the authored 2.5.
	EXPECT_FLOAT_EQ(1.0f, h->animscale);
	EXPECT_STREQ("base:head_x", h->catalog_id);
	// A head slot that was never filled gives null, unlike the arena case below.
	EXPECT_EQ(nullptr, loaderPoolGetHead(4));
	ASSERT_NE(nullptr, loaderPoolGetBody(7));
	EXPECT_EQ(4, loaderPoolGetBody(7)->type);
	EXPECT_EQ(667, loaderPoolGetBody(7)->handfilenum);
	EXPECT_EQ(0, loaderPoolGetBody(8)->type);
	EXPECT_EQ(1, loaderPoolGetArena(9)->load_mode);
	EXPECT_STREQ("yard", loaderPoolGetArena(9)->slug);
	// Arena 5 was never parsed, yet an index within range still gives a record, with its fields at
	// zero. A caller cannot tell a missing arena by a null test; null comes back for an index out
	// of range.
	arena_data *five = loaderPoolGetArena(5);
	ASSERT_NE(nullptr, five);
	EXPECT_EQ(0, five->arena_index);
	EXPECT_EQ(nullptr, loaderPoolGetArena(47));
}

// A command may name an animation that is parsed later. Such a reference is put aside and looked
// up again at finalise, and one that still has no target is logged by name.
TEST_F(LoaderPool, AnimationsResolveNowOrAtFinalise)
{
	LogMark mark;
	// Both references are open at this point: anim_b arrives with the next parse, and nowhere
	// never does. The string "bad" and the command "dance" are logged one by one and do not stop
	// the rest of the list.
	parse(loaderPoolParseAnimationJson,
			R"({"id":"base:anim_a","commands":[{"command":"include_animation","slot":2,"animation":"base:anim_b"},
			{"command":"random_animation","weight":3,"animation":"nowhere"},{"command":"wait_ticks","slot":1,"ticks":9},
			{"command":"repeat_until_full","slot":4,"dont_loop":1,"goto_trigger":-1},"bad",{"command":"dance"}]})");
	EXPECT_EQ(1u, mark.count("LOADER.POOL.WEAPON.SCAN_FAIL: command not an object"));
	EXPECT_EQ(1u, mark.count("LOADER.POOL.WEAPON.RESOLVE_FAIL: unknown command=\"dance\""));
	// This record is named without the "base:" prefix, while the reference says "base:anim_b".
	// They still match, which accounts for resolved=1 below.
	loaderPoolParseAnimationSourceJson(R"({"name":"anim_b","opcodes":[["waittime",5,6],["end"]]})", 53, "weapons/b.json");
	loaderPoolFinalize();
	EXPECT_EQ(1u, mark.count("LOADER.POOL.WEAPON.FIXUP_MISS: unresolved animation 'nowhere'"));
	EXPECT_EQ(1u, mark.count("LOADER.POOL.WEAPON.FIXUP: deferred=2 resolved=1 unresolved=1"));
	ASSERT_EQ(0, loaderPoolGetAnimationCount()); // no weapon stored: the pools are not active
}

// Checks how opcode rows become commands and how commands become text again. Rows whose operand is
// a pointer are compared by field, because their text would change from run to run.
TEST_F(LoaderPool, AnimationRecordsAndOpcodeText)
{
	LogMark mark;
	// The referenced animation comes first here, so include resolves at once.
	parse(loaderPoolParseAnimationJson, R"({"id":"base:idle","opcodes":[["end"]]})");
	parse(loaderPoolParseAnimationJson,
			R"({"id":"base:fire","opcodes":[["showpart",3,1],["waitforzreleased",2],["playsound",1,"SFX_0004"],
			["include",7,"base:idle"],["random",2,"idle"],["repeatuntilfull",5,1,65535],["popoutsackofpills",6],
			["playanimation","ANIM_0005",1,-1],["setsoundspeed",2,300],["wiggle",1],"no",[5,1]]})");
	EXPECT_EQ(1u, mark.count("LOADER.POOL.WEAPON.RESOLVE_FAIL: unknown opcode mnem=\"wiggle\""));
	EXPECT_EQ(1u, mark.count("LOADER.POOL.WEAPON.SCAN_FAIL: opcode not an array"));
	// Animations alone do not make the pools active. Without a stored weapon the count below would
	// be 0, as in the test before.
	parse(loaderPoolParseWeaponJson, R"({"weapon_id":1})");
	loaderPoolFinalize();
	ASSERT_EQ(2, loaderPoolGetAnimationCount());
	// The "base:" prefix is dropped from the stored name, so "base:fire" is listed as "fire".
	EXPECT_STREQ("fire", loaderPoolGetAnimationName(1));
	guncmd *idle = nullptr;
	guncmd *fire = nullptr;
	s32 n = 0;
	ASSERT_EQ(1, loaderPoolGetAnimationOpcodes(0, &idle, &n));
	ASSERT_EQ(1, loaderPoolGetAnimationOpcodes(1, &fire, &n));
	// Twelve rows give twelve commands, with no terminator added. The three malformed rows at the
	// end keep their places and read as end commands.
	ASSERT_EQ(12, n);
	// Expected text by command index. A null text marks the include and random rows, which are
	// checked through their fields after the loop. Two operands can share the last number: 1 and
	// 65535 give 1 * 65536 + 65535 = 131071, and -1 as the lower half gives the same.
	struct Want {
		const char *text;
	} want[] = {{"[showpart, 0, 3, 1]"}, {"[waitforzreleased, 0, 2, 0]"}, {"[playsound, 0, 1, 4]"}, {nullptr},
		{nullptr}, {"[repeatuntilfull, 0, 5, 131071]"}, {"[popoutsackofpills, 0, 6, 0]"},
		{"[playanimation, 0, 5, 131071]"}, {"[setsoundspeed, 0, 2, 300]"}, {"[end, 0, 0, 0]"}, {"[end, 0, 0, 0]"},
		{"[end, 0, 0, 0]"}};
	char buf[96];
	for (s32 i = 0; i < n; i++) {
		if (!want[i].text) {
			continue;
		}
		ASSERT_EQ(1, loaderPoolEncodeOpcode(&fire[i], buf, sizeof(buf)));
		EXPECT_STREQ(want[i].text, buf) << i;
	}
	EXPECT_EQ(6, fire[3].type);
	EXPECT_EQ(7, fire[3].unk01);
	EXPECT_EQ((intptr_t)idle, fire[3].unk04);
	// The random row names "idle" and the include row "base:idle"; both reach the same command
	// list.
	EXPECT_EQ((intptr_t)idle, fire[4].unk04);
	EXPECT_STREQ("idle", loaderPoolAnimationNameForCmds(idle));
	// The idle animation came through the plain parser, which is given no source path, so there is
	// none to return.
	EXPECT_EQ(nullptr, loaderPoolAnimationSourceForCmds(idle));
	// 65538 is 1 * 65536 + 2. The encoder prints the packed number as it is and does not split it
	// into its halves.
	guncmd t10 = {10, 0, 7, 65538};
	ASSERT_EQ(1, loaderPoolEncodeOpcode(&t10, buf, sizeof(buf)));
	EXPECT_STREQ("[playanimation, 0, 7, 65538]", buf);
	// A type without a known name is still encoded, with "unknown" in place of the mnemonic and
	// its operands kept. A zero-sized buffer or a null command returns 0 instead.
	guncmd t99 = {99, 1, 2, 3};
	loaderPoolEncodeOpcode(&t99, buf, sizeof(buf));
	EXPECT_STREQ("[unknown, 1, 2, 3]", buf);
	EXPECT_EQ(0, loaderPoolEncodeOpcode(&t99, buf, 0));
	EXPECT_EQ(0, loaderPoolEncodeOpcode(nullptr, buf, sizeof(buf)));
}

// Fills the animation list and then the command list past their caps. The two behave differently:
// one drops without a log line, the other logs which animation was being parsed.
TEST_F(LoaderPool, AnimationAndCommandCaps)
{
	LogMark mark;
	char text[128];
	for (s32 i = 0; i < 257; i++) {
		s32 len = snprintf(text, sizeof(text), R"({"id":"a%d","opcodes":[["end"]]})", i);
		loaderPoolParseAnimationJson(text, len);
	}
	loader_pool_usage_t u;
	loaderPoolGetUsage(&u);
	EXPECT_EQ(256, u.animations); // the 257th is dropped silently
	// The dropped animation's command still takes up a place, so there are 257 commands for 256
	// animations.
	EXPECT_EQ(257, u.guncmds);
	EXPECT_EQ(0u, mark.count("POOL_FULL"));
	std::string many = R"({"id":"big","opcodes":[)";
	// 257 of the 3000 places are taken, so 2743 are free. The loop writes 2744 commands, one more
	// than fits, and the count must stop at 3000.
	for (s32 i = 0; i < 3000 - 257 + 1; i++) {
		many += i ? ",[\"end\"]" : "[\"end\"]";
	}
	many += "]}";
	parse(loaderPoolParseAnimationJson, many);
	loaderPoolGetUsage(&u);
	EXPECT_EQ(3000, u.guncmds);
	EXPECT_EQ(1u, mark.count("LOADER.POOL.WEAPON.POOL_FULL: guncmds while parsing big"));
}

// Wraps one function object in a weapon that is otherwise the same, so that differences between
// the cases come from the function text alone.
std::string funcWeapon(const std::string &func)
{
	return R"({"weapon_id":5,"functions":[)" + func + "]}";
}

// Keys are applied in text order, and "_struct" changes the layout for the keys after it. Put
// last, as in the third case, it comes too late: recoverytime60 was already written in 8 bits, 300
// - 256 = 44.
TEST_F(LoaderPool, FunctionLayoutFollowsStructSoFar)
{
	// All layouts share one element: the throw's 32-bit recovery time overlays
	// the shoot's 8-bit one (300 reads 44 when written through the shoot
	// layout), and the shoot and throw damage share one position. -1: the
	// field aliases a written one in this case and is not checked.
	struct Case {
		const char *func;
		s32 throwActivate;
		f32 throwDamage;
		s32 throwRecovery;
		s32 throwModel;
		f32 meleeDamage;
	} cases[] = {
		{R"({"projectilemodelnum":667,"activatetime60":30,"recoverytime60":300,"damage":2.5})", 30, 2.5f, 44, 0, 0},
		{R"({"_struct":"weaponfunc_throw","projectilemodelnum":667,"activatetime60":30,"recoverytime60":300,"damage":2.5})",
			30, 2.5f, 300, 667, -1},
		{R"({"projectilemodelnum":667,"activatetime60":30,"recoverytime60":300,"damage":2.5,"_struct":"weaponfunc_throw"})",
			30, 2.5f, 44, 0, 0},
		{R"({"_struct":"weaponfunc_melee","damage":5})", 0, 0, 0, -1, 5},
		{R"({"damage":5})", 0, 5, 0, 0, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.func);
		// All cases use weapon 5, so the pools are emptied to keep one case's function from
		// showing in the next.
		loaderPoolReset();
		ASSERT_EQ(1, parse(loaderPoolParseWeaponJson, funcWeapon(c.func)));
		loaderPoolFinalize();
		const weapon *w = loaderPoolGetWeapon(5);
		ASSERT_NE(nullptr, w);
		ASSERT_NE(nullptr, w->functions[0]);
		// The function is viewed through the type that holds all the layouts, so that bytes
		// written in one layout can be read in another.
		const weaponfunc_any_t *f = (const weaponfunc_any_t *)w->functions[0];
		EXPECT_EQ(c.throwActivate, f->throw_.activatetime60);
		EXPECT_FLOAT_EQ(c.throwDamage, f->throw_.damage);
		EXPECT_FLOAT_EQ(c.throwDamage, f->shoot.damage);
		EXPECT_EQ(c.throwRecovery, f->throw_.recoverytime60);
		if (c.throwModel >= 0) {
			EXPECT_EQ(c.throwModel, f->throw_.projectilemodelnum);
		}
		if (c.meleeDamage >= 0) {
			EXPECT_FLOAT_EQ(c.meleeDamage, f->melee.damage);
		}
	}
}

// One large record covers names, numbers, nested settings and lists, with a malformed element in
// most lists. The weapon must be stored all the same, with the bad parts left at null or zero.
TEST_F(LoaderPool, WeaponRecordFieldsAndLists)
{
	LogMark mark;
	// Parsed before the weapon so that the ammo's "base:reload" finds it at once. The equip
	// animation below has no such target and stays null.
	parse(loaderPoolParseAnimationJson, R"({"id":"reload","opcodes":[["end"]]})");
	const std::string text = R"({"id":"base:gun","symbol":"X","weapon_id":12,"model_file":"m.bin","hi_model":"FILE_AA51ELV01M",
		"lo_model":5,"shortname":"L_GUN_002","name":"L_GUN_NOPE","equip_animation":"not_yet","flags":3,
		"functions":[{"_struct":"weaponfunc_shootauto","initialrpm":300,"maxrpm":900.5,"vibrationstart":[1,2,3],
			"noisesettings":{"maxradius":4},"recoilsettings":{"xrange":1.5,"unk10":7},"shootsound":"SFX_0004"},
			null,{"type":9}],
		"ammos":[{"type":2,"clipsize":30,"reload_animation":"base:reload"},"junk"],
		"aimsettings":{"zoomfov":40,"tracktype":17},
		"gunviscmds":[["sethidden",7],["checkupgrade",1,2,3],["checkinlefthand",4,5],["checkinrighthand",6,7],["end"],["bogus",1],5],
		"partvisibility":[[3,1],[4],"x"],
		"bot_pref":{"unk00":1,"pridistconfig":18,"reloaddelay":9,"targetammopri":400}})";
	ASSERT_EQ(1, parse(loaderPoolParseWeaponJson, text));
	EXPECT_EQ(1u, mark.count("LOADER.POOL.WEAPON.RESOLVE_FAIL: weapon.name name=\"L_GUN_NOPE\""));
	// A text name that cannot be resolved becomes 0 and the weapon is still stored; the shortname
	// resolves to 19458.
	EXPECT_EQ(1u, mark.count("LOADER.POOL.WEAPON.STORED: weapon_id=12 shortname=19458 name=0"));
	loaderPoolFinalize();
	const weapon *w = loaderPoolGetWeapon(12);
	ASSERT_NE(nullptr, w);
	EXPECT_EQ(3u, w->flags); // 0x40 only for 86..95
	// A model can be given as a file name or as a plain number: the first resolves to 666, and
	// lo_model keeps its 5.
	EXPECT_EQ(666, w->hi_model);
	EXPECT_EQ(5, w->lo_model);
	EXPECT_EQ(nullptr, w->equip_animation); // not yet parsed, and not deferred
	EXPECT_STREQ("base:gun", loaderPoolGetWeaponCatalogId(12));
	loader_pool_usage_t u;
	loaderPoolGetUsage(&u);
	EXPECT_EQ(2, u.funcs); // three entries: null takes none, the third is parsed and dropped
	EXPECT_EQ(0, u.fixups);
	EXPECT_EQ(3, u.vibrations);
	const weaponfunc_shootauto *a = (const weaponfunc_shootauto *)w->functions[0];
	ASSERT_NE(nullptr, a);
	EXPECT_EQ(nullptr, w->functions[1]);
	EXPECT_FLOAT_EQ(900.5f, a->maxrpm);
	EXPECT_FLOAT_EQ(2.0f, a->vibrationstart[1]);
	EXPECT_FLOAT_EQ(4.0f, a->base.base.noisesettings->maxradius);
	EXPECT_EQ(7, a->base.recoilsettings->unk10);
	EXPECT_EQ(4, a->base.shootsound);
	ASSERT_NE(nullptr, w->ammos[0]);
	// The second ammo entry is a string rather than an object, so its pointer stays null.
	EXPECT_EQ(nullptr, w->ammos[1]);
	EXPECT_EQ(30, w->ammos[0]->clipsize);
	EXPECT_NE(nullptr, w->ammos[0]->reload_animation);
	EXPECT_FLOAT_EQ(40.0f, w->aimsettings->zoomfov);
	// The field keeps just the low bits of the number: 17 is 16 + 1 and reads back as 1. In the
	// bot preferences below, 18 reads as 2 and 9 as 1 for the same reason, while 400 fits its
	// field.
	EXPECT_EQ(1, w->aimsettings->tracktype);
	// Expected rows in list order. The command name sets type and, for the hand checks, the first
	// operand becomes op: ["checkinlefthand",4,5] gives type 5, op 4, part 5. The upgrade check
	// also fills param. The end row, the unknown name and the bare number all read as zeros.
	struct Vis {
		u8 type, op;
		u16 param, partnum;
	} vis[] = {{1, 1, 0, 7}, {4, 2, 1, 3}, {5, 4, 0, 5}, {6, 6, 0, 7}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
	for (s32 i = 0; i < 7; i++) {
		EXPECT_EQ(vis[i].type, w->gunviscmds[i].type) << i;
		EXPECT_EQ(vis[i].op, w->gunviscmds[i].op) << i;
		EXPECT_EQ(vis[i].param, w->gunviscmds[i].param) << i;
		EXPECT_EQ(vis[i].partnum, w->gunviscmds[i].partnum) << i;
	}
	EXPECT_EQ(3, w->partvisibility[0].part);
	EXPECT_EQ(1, w->partvisibility[0].visible);
	EXPECT_EQ(4, w->partvisibility[1].part);
	// The entry [4] has no second value, so visible defaults to 0.
	EXPECT_EQ(0, w->partvisibility[1].visible);
	const aibotweaponpreference *p = loaderPoolGetBotPref(12);
	EXPECT_EQ(1, p->unk00);
	EXPECT_EQ(2, p->pridistconfig);
	EXPECT_EQ(1, p->reloaddelay);
	EXPECT_EQ(400, p->targetammopri);
}

// Flag 0x40 needs both a model file and a stored number in the custom range. The forced case shows
// that the final slot decides: the text says 12, the record lands in 91 and gets the flag.
TEST_F(LoaderPool, WeaponNumberAndCustomFlag)
{
	LogMark mark;
	struct Case {
		const char *text;
		s32 forced;
		s32 stored; // -1: dropped
		u32 flags;
	} cases[] = {
		{R"({"weapon_id":90,"model_file":"x.bin"})", -1, 90, 0x40},
		{R"({"weapon_id":90})", -1, 90, 0},
		{R"({"weapon_id":12,"model_file":"x.bin"})", -1, 12, 0},
		{R"({"weapon_id":12,"model_file":"x.bin"})", 91, 91, 0x40},
		{R"({"weapon_id":96})", -1, -1, 0},
		{R"({"name":"L_GUN_001"})", -1, -1, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		loaderPoolReset();
		std::string t = c.text;
		if (c.forced >= 0) {
			loaderPoolParseWeaponJsonWithRuntimeSlot(t.data(), (s32)t.size(), c.forced);
		} else {
			parse(loaderPoolParseWeaponJson, t);
		}
		loaderPoolFinalize();
		EXPECT_EQ(c.stored >= 0 ? 1 : 0, loaderPoolGetWeaponsRegistered());
		if (c.stored >= 0) {
			ASSERT_NE(nullptr, loaderPoolGetWeapon(c.stored));
			EXPECT_EQ(c.flags, loaderPoolGetWeapon(c.stored)->flags);
			// These records have no aimsettings, so they point at the shared default record
			// instead of one of their own.
			EXPECT_EQ(loaderPoolGetDefaultAim(), loaderPoolGetWeapon(c.stored)->aimsettings);
		}
	}
	EXPECT_EQ(1u, mark.count("LOADER.POOL.WEAPON.RESOLVE_FAIL: weapon_id=96 out of range"));
	EXPECT_EQ(1u, mark.count("LOADER.POOL.WEAPON.RESOLVE_FAIL: weapon_id=-1 out of range"));
	EXPECT_EQ(nullptr, loaderPoolGetDefaultAim()); // nothing stored: inactive
	// Weapon 0 is a valid number, and storing it is enough to make the pools active and the
	// default settings readable.
	parse(loaderPoolParseWeaponJson, R"({"weapon_id":0})");
	loaderPoolFinalize();
	const invaimsettings *aim = loaderPoolGetDefaultAim();
	EXPECT_FLOAT_EQ(15.0f, aim->guntransside);
	EXPECT_EQ(2u, aim->flags);
	EXPECT_FLOAT_EQ(6.0f, loaderPoolGetDefaultNoise()->decremspeed);
}

// Each parse wants two ammo records, so 60 parses use up the 120 places. The 61st is refused
// twice, which gives the two log lines.
TEST_F(LoaderPool, SettingsPoolsRefuseBeyondTheirCap)
{
	LogMark mark;
	std::string t = R"({"weapon_id":2,"ammos":[{"type":1},{"type":2}]})";
	for (s32 i = 0; i < 61; i++) {
		parse(loaderPoolParseWeaponJson, t);
	}
	loader_pool_usage_t u;
	loaderPoolGetUsage(&u);
	EXPECT_EQ(120, u.ammos);
	EXPECT_EQ(2u, mark.count("LOADER.POOL.WEAPON.POOL_FULL: ammo wants 1, used=120 cap=120"));
	// The same weapon number is stored 61 times and counted 61 times: this counter follows stored
	// records, not distinct weapons.
	EXPECT_EQ(61, loaderPoolGetWeaponsRegistered()); // a full pool drops the part, never the weapon
}

} // namespace
