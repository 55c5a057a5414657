// The gates of a cutscene's presentation (fade_screen, if_fade_complete, set_chr_hudpiece_visible, set_passive_mode,
// chr_set_firing_in_cutscene, set_portal_flag) through the character library's handlers, as a table: per gate the
// inactive graph (the legacy path), a success with its note, the refusals and the differences from the legacy path
// (a switch byte of 2 is passed on as 1, a portal number equal to the rows changes nothing); then the fade of 0 frames
// and its test, the note once per activation, the node checks and the differential with the legacy path.
#include "scenario_ai_rows_test_util.h"

#include "game/bg.h"

namespace {

/* The stage's fade as the stage keeps it: a fade of frames whose low 16 bits are 0 is over at once. */
bool s_FadeActive = false;
// Two agrees with the portal_rows=2 that the portal notes expect, while the test world holds three
// entries. A setup raises it to 3 so that the legacy path reaches the third entry and the source
// gate still does not.
s32 s_LegacyPortals = 2;

// Pads to eight lower-case digits, so expected call texts have to spell a colour the same way, as
// in 0x11223344. The result needs 11 bytes with its terminator, which fits the buffer.
std::string s_hex(u32 v)
{
	char buf[16];
	snprintf(buf, sizeof buf, "0x%08x", v);
	return buf;
}

// Coordinates are cut towards zero to keep the call texts short. A null pointer gives "null", so a
// missing position can't be mistaken for the origin, which reads (0,0,0).
std::string s_pos(const coord *c)
{
	return c ? "(" + std::to_string((s32)c->x) + "," + std::to_string((s32)c->y) + "," + std::to_string((s32)c->z) + ")"
			 : "null";
}

} // namespace

/* Recording fakes of the fade, the passive gun mode, the HUD part and the firing operations; strong definitions
 * replace the libraries' own. The legacy path's portal count is the source table's (wrapped). */
extern "C" {

void lvConfigureFade(u32 colour, s32 num_frames)
{
	QV_GATE_CALL("lvConfigureFade(" + s_hex(colour) + "," + std::to_string(num_frames) + ")");
	// Only the low 16 bits decide: 60 leaves a fade running, 0 ends one, and -1 masks to 0xffff
	// and so counts as running. The flag outlives the call, which lets a later if_fade command see
	// what an earlier fade command did.
	s_FadeActive = (num_frames & 0xffff) != 0;
}

// Answers from the flag without recording a call, which is why the fade test's rows expect an
// empty call list even when the fade was asked about.
s32 lvIsFadeActive(void)
{
	return s_FadeActive ? 1 : 0;
}

void bgunSetPassiveMode(s32 enable)
{
	// The number is recorded exactly as it arrives. That makes the gate's 1 and the legacy path's
	// 2 for the same operand byte show up as different calls.
	QV_GATE_CALL("bgunSetPassiveMode(" + std::to_string(enable) + ")");
}

void chrSetHudpieceVisible(struct chrdata *chr, s32 visible)
{
	QV_GATE_CALL("chrSetHudpieceVisible(" + aigate::name(chr) + "," + std::to_string(visible) + ")");
}

void chrSetFiring(chrdata *chr, s32 hand, s32 firing)
{
	QV_GATE_CALL("chrSetFiring(" + aigate::name(chr) + "," + std::to_string(hand) + "," + std::to_string(firing) + ")");
}

void chrUpdateFireslot(chrdata *chr, s32 hand, s32 withsound, s32 withbeam, coord *from, coord *to)
{
	// Both positions are written out as well, so the firing rows also pin that two non-null,
	// zeroed coordinates are handed over.
	QV_GATE_CALL("chrUpdateFireslot(" + aigate::name(chr) + "," + std::to_string(hand) + "," + std::to_string(withsound)
			+ "," + std::to_string(withbeam) + "," + s_pos(from) + "," + s_pos(to) + ")");
}

// The linker's wrap option sends calls of bgGetNumPortals here. The count is read at call time, so
// a row's setup can still change it just before the command runs.
s32 __wrap_bgGetNumPortals(void)
{
	return s_LegacyPortals;
}

} // extern "C"

namespace {

using airows::End;
using airows::Row;
using airows::runsWith;
using aigate::SOURCE_CHR_FIRST;

constexpr s32 C10 = SOURCE_CHR_FIRST; // holds the world's gun in hand 0
// The character whose model the setups add or take away, and the one that the firing rows use as
// the empty-handed case.
constexpr s32 C11 = SOURCE_CHR_FIRST + 1;
constexpr u32 COLOUR = 0x11223344;

// The {ai} is kept as a literal token in the expected text, unlike the portals path, which
// portalNote joins in as a real string.
const std::string BACKEND = " source={ai} backend=graph.ai.action.cutscene_presentation+ai/ailists.json";
// The 100 in this text has to agree with the character number in the hud_100 and firing_100 lists
// below.
const std::string LEGACY_REF = "runtime character id 100 does not point at a source character row";
const std::string NO_AI = "missing ai/ailists.json source";
u8 s_Model[64]; // stands for a character's model: the gates only ask whether there is one

// The constructor of the static s_Lists registers the lists during static initialisation, before
// the tests start. A list's name encodes its operands, and the rows find it by that name, so a
// changed operand loop needs the matching names in the rows. googletest takes ownership of the
// environment passed to it.
struct Lists {
	Lists()
	{
		using aitest::addList;
		for (int frames : { 0, 60, 0xffff, 0x10000 }) {
			// Four colour bytes are followed by the frame count, high byte first: 60 becomes 0,60
			// and 0xffff becomes 0xff,0xff. With the two opcode bytes the command is 8 bytes long.
			addList("fade_" + std::to_string(frames),
					{ 0x01cb, { 0x11, 0x22, 0x33, 0x44, (frames >> 8) & 0xff, frames & 0xff } });
		}
		addList("if_fade", { 0x01cc, { 7 } });
		for (int chr : { C10, C11, 100 }) {
			// The values 0 and 1 are the plain switch. The 2 is there to tell a gate that
			// normalises its operand from a path that hands the byte on.
			for (int v : { 0, 1, 2 }) {
				addList("hud_" + std::to_string(chr) + "_" + std::to_string(v), { 0x01cd, { chr, v } });
				addList("firing_" + std::to_string(chr) + "_" + std::to_string(v), { 0x01cf, { chr, v } });
			}
		}
		for (int v : { 0, 1, 2 }) {
			addList("passive_" + std::to_string(v), { 0x01ce, { v } });
		}
		for (int portal : { 0, 1, 2, 0xffff }) {
			// The portal number is split high byte first and followed by the bits to set, so
			// portal 1 is encoded as 0,1,5. The fixed 0x05 reappears in portalNote and in the
			// expected flags.
			addList("portal_" + std::to_string(portal), { 0x01d0, { portal >> 8, portal & 0xff, 0x05 } });
		}
		::testing::AddGlobalTestEnvironment(new aitest::Env);
	}
} s_Lists;

// Joins the parts of an action note that share BACKEND. The portal command names more sources in
// its note and therefore has portalNote instead.
std::string actionNote(const std::string &kind, const std::string &fields)
{
	return "SCENARIO.GRAPH: AI action " + kind + " " + fields + BACKEND;
}

/* Runs from C10 with a fade running or not, C11's model set or not and the portals' flags at 0x10. */
airows::Setup stage(bool fading = false, bool model = true, std::function<void()> more = nullptr)
{
	// The lambda copies the arguments, because it runs long after stage() has returned, when a row
	// or a test applies the setup.
	return runsWith(C10, [=](aigate::World &w, chrdata *) {
		// The fade flag and the portal count are globals that earlier commands and rows may have
		// changed, so each run of the setup puts them back first.
		s_FadeActive = fading;
		s_LegacyPortals = 2;
		w.chr(C11)->model = model ? (struct model *)s_Model : nullptr;
		for (bgportal &p : w.portals) {
			// A starting value that shares no bit with 0x05 separates setting bits from
			// overwriting them: 0x10 with 0x05 added is 0x15, while a plain store would leave
			// 0x05.
			p.flags = 0x10;
		}
		// Runs last so that it can override the defaults above, such as a portal count of 3 in
		// place of 2. Calling an empty std::function throws, hence the test.
		if (more) {
			more();
		}
	});
}

// Builds a check to be run against the world after the command. It looks at all three entries, so
// a bit set on the wrong portal fails as well as one that was not set.
std::function<void(aigate::World &)> portalFlags(u8 p0, u8 p1, u8 p2)
{
	return [=](aigate::World &w) {
		EXPECT_EQ(w.portals[0].flags, p0);
		EXPECT_EQ(w.portals[1].flags, p1);
		EXPECT_EQ(w.portals[2].flags, p2) << "the entry past the rows";
	};
}

std::vector<Row> fadeRows()
{
	// The fields of a row are positional: name, list, setup, expected calls, how the command ends,
	// note, reported reasons, then optionally the inactive flag and a check of the world. Inactive
	// rows expect the call of the legacy path with an empty note.
	std::vector<Row> r;
	const std::string fade60 = "lvConfigureFade(0x11223344,60)";
	r.push_back({ "fade: 60 frames", "fade_60", stage(), { fade60 }, End::Consumed,
			actionNote("fade_screen", "color=0x11223344 frames=60"), {} });
	r.push_back({ "fade: inactive", "fade_60", stage(), { fade60 }, End::Consumed, "", {}, true });
	// The operand bytes 0xff,0xff are taken as a signed 16-bit number, so 65535 in the list's name
	// arrives at the fade, and in the note, as -1.
	r.push_back({ "fade: 0xffff is -1 frames", "fade_65535", stage(), { "lvConfigureFade(0x11223344,-1)" },
			End::Consumed, actionNote("fade_screen", "color=0x11223344 frames=-1"), {} });
	r.push_back({ "fade: no AI lists is reported and the fade still runs", "fade_0",
			stage(false, true, [] { s_ActiveScenarioGraphs.ai_lists_path[0] = '\0'; }),
			{ "lvConfigureFade(0x11223344,0)" }, End::Consumed, "-", { NO_AI } });
	r.push_back({ "if fade complete: no fade running jumps", "if_fade", stage(false), {}, End::Taken,
			"SCENARIO.GRAPH: AI condition if_fade_complete label=7 branch=1" + BACKEND, {} });
	r.push_back({ "if fade complete: no fade running, inactive", "if_fade", stage(false), {}, End::Taken, "", {}, true });
	r.push_back({ "if fade complete: a running fade does not", "if_fade", stage(true), {}, End::Consumed,
			"SCENARIO.GRAPH: AI condition if_fade_complete label=7 branch=0" + BACKEND, {} });
	r.push_back({ "if fade complete: a running fade, inactive", "if_fade", stage(true), {}, End::Consumed, "", {},
			true });
	// No fade is running here, so an answered test would jump. Ending as Consumed therefore shows
	// that the missing source decides the branch, not the state of the fade.
	r.push_back({ "if fade complete: no AI lists takes the false branch", "if_fade",
			stage(false, true, [] { s_ActiveScenarioGraphs.ai_lists_path[0] = '\0'; }), {}, End::Consumed, "",
			{ NO_AI } });
	return r;
}

std::vector<Row> chrRows()
{
	std::vector<Row> r;
	// set_chr_hudpiece_visible: a prop and a model are needed; the gate passes any nonzero byte on as 1
	r.push_back({ "hudpiece: shown", "hud_11_1", stage(), { "chrSetHudpieceVisible(chr11,1)" }, End::Consumed,
			actionNote("set_chr_hudpiece_visible", "chr=11 chr_rows=6 target_chr=11 visible=1 applied=1"), {} });
	r.push_back({ "hudpiece: inactive", "hud_11_1", stage(), { "chrSetHudpieceVisible(chr11,1)" }, End::Consumed, "",
			{}, true });
	r.push_back({ "hudpiece: hidden", "hud_11_0", stage(), { "chrSetHudpieceVisible(chr11,0)" }, End::Consumed, "-",
			{} });
	// The note keeps the operand as it was written, visible=2, while the call receives 1. The two
	// values are meant to differ.
	r.push_back({ "hudpiece: byte 2 is passed on as 1", "hud_11_2", stage(), { "chrSetHudpieceVisible(chr11,1)" },
			End::Consumed, actionNote("set_chr_hudpiece_visible", "chr=11 chr_rows=6 target_chr=11 visible=2 applied=1"),
			{} });
	r.push_back({ "hudpiece: byte 2, inactive, is passed on unchanged", "hud_11_2", stage(),
			{ "chrSetHudpieceVisible(chr11,2)" }, End::Consumed, "", {}, true });
	// The missing model is no refusal: the command is consumed and noted with applied=0, and only
	// the call is left out.
	r.push_back({ "hudpiece: a character without a model is left alone", "hud_11_1", stage(false, false), {},
			End::Consumed, actionNote("set_chr_hudpiece_visible", "chr=11 chr_rows=6 target_chr=11 visible=1 applied=0"),
			{} });
	r.push_back({ "hudpiece: a legacy reference is refused", "hud_100_1", stage(), {}, End::Consumed, "",
			{ LEGACY_REF } });
	// set_passive_mode
	r.push_back({ "passive mode: on", "passive_1", stage(), { "bgunSetPassiveMode(1)" }, End::Consumed,
			actionNote("set_passive_mode", "enable=1"), {} });
	r.push_back({ "passive mode: inactive", "passive_1", stage(), { "bgunSetPassiveMode(1)" }, End::Consumed, "", {},
			true });
	r.push_back({ "passive mode: off", "passive_0", stage(), { "bgunSetPassiveMode(0)" }, End::Consumed,
			actionNote("set_passive_mode", "enable=0"), {} });
	r.push_back({ "passive mode: byte 2 is passed on as 1", "passive_2", stage(), { "bgunSetPassiveMode(1)" },
			End::Consumed, actionNote("set_passive_mode", "enable=2"), {} });
	r.push_back({ "passive mode: byte 2, inactive, is passed on unchanged", "passive_2", stage(),
			{ "bgunSetPassiveMode(2)" }, End::Consumed, "", {}, true });
	// chr_set_firing_in_cutscene: only a character holding a weapon in hand 0
	const std::vector<std::string> fire = { "chrSetFiring(chr10,0,1)",
		"chrUpdateFireslot(chr10,0,1,0,(0,0,0),(0,0,0))" };
	// The order matters: hand 0 is first switched to firing and then its fire slot is updated.
	// Switching off, in the row for byte 0, makes only the first of these calls.
	r.push_back({ "firing: on fires hand 0 with a sound and no beam", "firing_10_1", stage(), fire, End::Consumed,
			actionNote("chr_set_firing_in_cutscene", "chr=10 chr_rows=6 target_chr=10 firing=1 applied=1"), {} });
	r.push_back({ "firing: on, inactive", "firing_10_1", stage(), fire, End::Consumed, "", {}, true });
	// Unlike the switches of the HUD part and the passive mode, byte 2 gives the same calls on
	// both paths here, so firing_10_2 can also take part in the comparison with the legacy path.
	r.push_back({ "firing: byte 2 is on", "firing_10_2", stage(), fire, End::Consumed, "-", {} });
	r.push_back({ "firing: off", "firing_10_0", stage(), { "chrSetFiring(chr10,0,0)" }, End::Consumed,
			actionNote("chr_set_firing_in_cutscene", "chr=10 chr_rows=6 target_chr=10 firing=0 applied=1"), {} });
	r.push_back({ "firing: a character with empty hands does nothing", "firing_11_1", stage(), {}, End::Consumed,
			actionNote("chr_set_firing_in_cutscene", "chr=11 chr_rows=6 target_chr=11 firing=1 applied=0"), {} });
	r.push_back({ "firing: a legacy reference is refused", "firing_100_1", stage(), {}, End::Consumed, "",
			{ LEGACY_REF } });
	return r;
}

// The portal is given as a signed number, so operand 0xffff has to be passed as -1. The path is a
// parameter because one row expects it to be empty.
std::string portalNote(s32 portal, s32 found, s32 rows, const std::string &portals)
{
	return "SCENARIO.GRAPH: AI action set_portal_flag portal=" + std::to_string(portal) + " found="
			+ std::to_string(found) + " portal_rows=" + std::to_string(rows) + " flags=0x05 source={ai} portals="
			+ portals + " scene=scene.glb backend=graph.ai.action.cutscene_presentation+ai/ailists.json+portals.json"
			+ "+scene.glb";
}

} // namespace

class ScenarioAiPresentationGates : public airows::RowTest {
protected:
	void SetUp() override
	{
		// The base fixture is set up first; the two globals belong to this test's fakes and are
		// put back afterwards.
		RowTest::SetUp();
		s_FadeActive = false;
		s_LegacyPortals = 2;
	}

	// Lists the state that the recorded calls don't show, for the comparison of the two paths.
	// Portal flags are changed directly in the table, so without this a difference there would go
	// unnoticed. Values are in decimal: 0x15 reads "portal flags=21".
	std::vector<std::string> presentationState()
	{
		std::vector<std::string> out;
		for (const bgportal &p : world.portals) {
			out.push_back("portal flags=" + std::to_string(p.flags));
		}
		out.push_back(std::string("fade=") + (s_FadeActive ? "1" : "0"));
		return out;
	}

	std::vector<Row> portalRows()
	{
		// Copied into a string while the rows are being built. One row later empties the path in
		// the graph state, and the expected notes must keep the full text.
		const std::string portals = S().portals_path;
		std::vector<Row> r;
		r.push_back({ "portal: 1 gets the bits set", "portal_1", stage(), {}, End::Consumed,
				portalNote(1, 1, 2, portals), {}, false, portalFlags(0x10, 0x15, 0x10) });
		r.push_back({ "portal: inactive", "portal_1", stage(), {}, End::Consumed, "", {}, true,
				portalFlags(0x10, 0x15, 0x10) });
		r.push_back({ "portal: 0", "portal_0", stage(), {}, End::Consumed, "-", {}, false,
				portalFlags(0x15, 0x10, 0x10) });
		// Valid portal numbers are 0 and 1 with two rows, so 2 is the first one outside. It is
		// reported in the note as found=0 and not as a refusal.
		r.push_back({ "portal: the number of rows changes nothing", "portal_2", stage(), {}, End::Consumed,
				portalNote(2, 0, 2, portals), {}, false, portalFlags(0x10, 0x10, 0x10) });
		// Unlike the legacy path, which takes the loaded table's own count.
		r.push_back({ "portal: a number inside the loaded table but past the source rows changes nothing", "portal_2",
				stage(false, true, [] { s_LegacyPortals = 3; }), {}, End::Consumed, portalNote(2, 0, 2, portals), {},
				false, portalFlags(0x10, 0x10, 0x10) });
		// With a loaded count of 3 the legacy path accepts portal 2 and sets its bits, giving 0x15
		// in the third entry. The active gate refuses the same number in the row above, so the
		// pair pins an intended difference.
		r.push_back({ "portal: inside the loaded table, inactive, is set", "portal_2",
				stage(false, true, [] { s_LegacyPortals = 3; }), {}, End::Consumed, "", {}, true,
				portalFlags(0x10, 0x10, 0x15) });
		r.push_back({ "portal: 0xffff is -1 and changes nothing", "portal_65535", stage(), {}, End::Consumed,
				portalNote(-1, 0, 2, portals), {}, false, portalFlags(0x10, 0x10, 0x10) });
		// Without the source the row count in the note drops to 0 and the path is empty, so even
		// portal 1 is not found.
		r.push_back({ "portal: no portals source is reported and changes nothing", "portal_1",
				stage(false, true, [] { s_ActiveScenarioGraphs.portals_path[0] = '\0'; }), {}, End::Consumed,
				portalNote(1, 0, 0, ""), { "missing portals.json source" }, false, portalFlags(0x10, 0x10, 0x10) });
		// The path is still known here, so the note names it although it counts 0 rows. The row
		// has no check of the flags.
		r.push_back({ "portal: no source-built table is reported", "portal_1",
				stage(false, true, [] { g_BgPortals = nullptr; }), {}, End::Consumed, portalNote(1, 0, 0, portals),
				{ "missing source-built portal table" } });
		return r;
	}
};

TEST_F(ScenarioAiPresentationGates, FadeRows)
{
	runRows(fadeRows());
}

TEST_F(ScenarioAiPresentationGates, CharacterAndPlayerRows)
{
	runRows(chrRows());
}

TEST_F(ScenarioAiPresentationGates, PortalRows)
{
	runRows(portalRows());
}

TEST_F(ScenarioAiPresentationGates, AFadeOfNoFramesIsCompleteAtOnce)
{
	// Each pass starts from a fresh world, and the commands within it share one fade flag, so
	// their order is part of the test.
	for (bool active : { true, false }) {
		SCOPED_TRACE(active ? "active" : "inactive");
		freshWorld(active);
		s_FadeActive = true; // an earlier fade still running
		runHandler("fade_0", world.chr(C10), nullptr);
		// Two opcode bytes and six operand bytes: the command was consumed and did not jump.
		EXPECT_EQ(g_Vars.aioffset, 8u);
		runHandler("if_fade", world.chr(C10), nullptr);
		// The command itself is 3 bytes long, two for the opcode and one for the label. An offset
		// of 5 therefore means that the branch was taken, and 3 that it was not.
		EXPECT_EQ(g_Vars.aioffset, 3u + 2u) << "the test jumps at once";
		// A count whose low 16 bits are 0 is no fade either, as the stage counts it.
		runHandler("fade_65536", world.chr(C10), nullptr);
		runHandler("if_fade", world.chr(C10), nullptr);
		EXPECT_EQ(g_Vars.aioffset, 3u + 2u);
		runHandler("fade_60", world.chr(C10), nullptr);
		runHandler("if_fade", world.chr(C10), nullptr);
		EXPECT_EQ(g_Vars.aioffset, 3u) << "a fade of 60 frames is running";
	}
}

TEST_F(ScenarioAiPresentationGates, TheNoteIsWrittenOncePerActivation)
{
	world.chr(C11)->model = (struct model *)s_Model;
	// The prefixes end in a space, so the whole command name has to match and the fields after it
	// are left open.
	expectNoteOncePerActivation(
			{ { "fade_60", C10, C11, "SCENARIO.GRAPH: AI action fade_screen " },
					{ "if_fade", C10, C11, "SCENARIO.GRAPH: AI condition if_fade_complete " },
					{ "hud_11_1", C10, C11, "SCENARIO.GRAPH: AI action set_chr_hudpiece_visible " },
					{ "passive_1", C10, C11, "SCENARIO.GRAPH: AI action set_passive_mode " },
					{ "firing_10_0", C10, C11, "SCENARIO.GRAPH: AI action chr_set_firing_in_cutscene " },
					{ "portal_1", C10, C11, "SCENARIO.GRAPH: AI action set_portal_flag " } },
			[this] {
				EXPECT_EQ(S().ai_action_fade_screen_logged, 1);
				EXPECT_EQ(S().ai_condition_if_fade_complete_logged, 1);
				EXPECT_EQ(S().ai_action_set_chr_hudpiece_visible_logged, 1);
				EXPECT_EQ(S().ai_action_set_passive_mode_logged, 1);
				EXPECT_EQ(S().ai_action_chr_set_firing_in_cutscene_logged, 1);
				EXPECT_EQ(S().ai_action_set_portal_flag_logged, 1);
			});
}

TEST_F(ScenarioAiPresentationGates, ANodeCountOtherThanOneIsReportedAndTheActionRunsOnce)
{
	// The pointer to member lets one loop break the node count of a different command in each
	// case. An empty list of calls marks the portal command, which acts on the table directly.
	struct Case {
		const char *list;
		s32 scenario_source_graph_state::*count;
		const char *reason;
		std::vector<std::string> calls;
	};
	// The passive mode case uses byte 2 on purpose: a single call with 1 can only be the gate's,
	// since the legacy path would have passed on 2.
	const std::vector<Case> cases = {
		{ "fade_60", &scenario_source_graph_state::level_ai_fade_screen_node_count,
				"missing scenario.ai.action.fade_screen node", { "lvConfigureFade(0x11223344,60)" } },
		{ "hud_11_1", &scenario_source_graph_state::level_ai_set_chr_hudpiece_visible_node_count,
				"missing scenario.ai.action.set_chr_hudpiece_visible node", { "chrSetHudpieceVisible(chr11,1)" } },
		{ "passive_2", &scenario_source_graph_state::level_ai_set_passive_mode_node_count,
				"missing scenario.ai.action.set_passive_mode node", { "bgunSetPassiveMode(1)" } },
		{ "firing_10_0", &scenario_source_graph_state::level_ai_chr_set_firing_in_cutscene_node_count,
				"missing scenario.ai.action.chr_set_firing_in_cutscene node", { "chrSetFiring(chr10,0,0)" } },
		{ "portal_1", &scenario_source_graph_state::level_ai_set_portal_flag_node_count,
				"missing scenario.ai.action.set_portal_flag node", {} },
	};
	// The counts on either side of 1 are tried, so both a missing node and a duplicate one have to
	// be reported.
	for (s32 count : { 0, 2 }) {
		for (const Case &c : cases) {
			SCOPED_TRACE(std::string(c.list) + " count " + std::to_string(count));
			freshWorld();
			chrdata *chr = nullptr;
			// The setup is applied by hand, because this test does not go through runRows. It
			// comes before the count is changed and before the log mark, so only what the handler
			// reports is compared.
			stage()(world, &chr, nullptr);
			S().*c.count = count;
			LogMark mark;
			runHandler(c.list, chr, nullptr);
			EXPECT_EQ(g_Vars.aioffset, chraiGetCommandLength(g_Vars.ailist, 0));
			EXPECT_EQ(reasons(mark), std::vector<std::string>({ c.reason }));
			EXPECT_EQ(aigate::fakes().calls, c.calls) << "the gate goes on; the handler does not act again";
			// Holds for the whole table of cases: the portal command turns 0x10 into 0x15 despite
			// the report, and the other commands leave the entry alone.
			EXPECT_EQ(world.portals[1].flags, c.calls.empty() ? 0x15 : 0x10) << "only the portal command sets bits";
		}
	}
	// The fade test's node check is its own: a failure takes the false branch.
	for (s32 count : { 0, 2 }) {
		freshWorld();
		S().level_ai_if_fade_complete_node_count = count;
		// With no fade running the test would normally jump, so an offset of 3 shows that the node
		// count alone forced the false branch.
		s_FadeActive = false;
		LogMark mark;
		runHandler("if_fade", world.chr(C10), nullptr);
		EXPECT_EQ(g_Vars.aioffset, 3u);
		EXPECT_EQ(reasons(mark), std::vector<std::string>({ "missing scenario.ai.condition.if_fade_complete node" }));
	}
}

TEST_F(ScenarioAiPresentationGates, TheSameAsLegacyRowsMakeTheSameCallsAndChanges)
{
	const State state = [this] { return presentationState(); };
	// The hud and passive lists with byte 2 are left out because the two paths differ there by
	// design, and so are the lists that name character 100. Portal 2 can stay, since stage() keeps
	// the legacy count at 2 and neither path changes anything.
	for (const char *list : { "fade_0", "fade_60", "fade_65535", "fade_65536", "if_fade", "passive_0", "passive_1",
				 "hud_10_0", "hud_10_1", "hud_11_0", "hud_11_1", "firing_10_0", "firing_10_1", "firing_10_2",
				 "firing_11_0", "firing_11_1", "portal_0", "portal_1", "portal_2", "portal_65535" }) {
		for (bool fading : { false, true }) {
			for (bool model : { false, true }) {
				expectSameAsLegacyBy(list, stage(fading, model), { state });
			}
		}
	}
}
