// Fonts: the font manager's slots, loading (sixteen at most), push and pop,
// text with glow and shadow (counted from the window's draw list); font
// mods found in a mods tree of DejaVu Sans copies, with their slugs,
// "font.json" names and the folders never read.
#include "qvgui_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "fs.h"
#include "qvgui_fontmgr.h"
#include "system.h"

using namespace guitest;

namespace {

const char *const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// ASSERT_EQ leaves only this helper when a command fails. The calling test records the failure and
// carries on.
void s_sh(const std::string &cmd)
{
	ASSERT_EQ(0, system(cmd.c_str())) << cmd;
}

class Fonts : public GuiTest {
protected:
	// Gives each case an empty folder of its own, named after the case and wiped first, so files
	// from an earlier run cannot be found. Changing into it is what lets the cases use relative
	// names such as "bad.ttf" and "mods/big/f.ttf".
	void SetUp() override
	{
		GuiTest::SetUp();
		fsResetForTests(); // relative names are the working folder's, whatever an earlier case chose
		char cwd[4096];
		ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
		m_Cwd = cwd;
		m_Dir = m_Cwd + "/fonts_" + testing::UnitTest::GetInstance()->current_test_info()->name();
		s_sh("rm -rf '" + m_Dir + "' && mkdir -p '" + m_Dir + "'");
		ASSERT_EQ(0, chdir(m_Dir.c_str()));
	}
	// The shadow and glow outlive a case, so the copies taken at construction are put back before
	// the base class tears the GUI down. The working folder is restored too, because SetUp builds
	// the next case's path from it.
	void TearDown() override
	{
		qvguiFontMgrSetShadow(&m_Shadow);
		qvguiFontMgrSetGlow(&m_Glow);
		EXPECT_EQ(0, chdir(m_Cwd.c_str()));
		GuiTest::TearDown();
	}
	// Vertices the text adds to a fresh window's draw list.
	s32 drawnVertices(const char *text)
	{
		// This runs a whole frame from NewFrame to Render, so it must not be called while a frame
		// is open. ImGui needs a display size and a time step before NewFrame.
		ImGuiIO &io = ImGui::GetIO();
		io.DisplaySize = ImVec2(640, 480);
		io.DeltaTime = 1.0f / 60.0f;
		ImGui::NewFrame();
		ImGui::SetNextWindowPos(ImVec2(0, 0));
		ImGui::SetNextWindowSize(ImVec2(600, 400));
		ImGui::Begin("fonts", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings);
		// Begin may add the window's own background and border to the list, so counting starts
		// after it. The end is read before End, while this window is still the current one.
		const s32 start = ImGui::GetWindowDrawList()->VtxBuffer.Size;
		qvguiFontMgrDrawText(20, 20, 0xFFFFFFFFu, text);
		const s32 n = ImGui::GetWindowDrawList()->VtxBuffer.Size - start;
		ImGui::End();
		ImGui::Render();
		return n;
	}
	std::string m_Cwd, m_Dir;
	// These initializers run when the fixture is constructed, ahead of SetUp and the case's body.
	// They copy the structs, not the pointers, so later Set calls cannot change what TearDown
	// restores.
	font_shadow_def m_Shadow = *qvguiFontMgrGetShadow();
	font_glow_def m_Glow = *qvguiFontMgrGetGlow();
};

TEST_F(Fonts, SlotZeroIsTheDefaultFaceAndTheSeventeenthSlotIsRefused)
{
	ASSERT_EQ(1, qvguiFontMgrGetCount()) << "the GUI start fills slot 0";
	EXPECT_STREQ("Handel Gothic", qvguiFontMgrGetName(0));
	EXPECT_STREQ("base:font_handelgothic", qvguiFontMgrGetCatalogId(0));
	EXPECT_EQ(nullptr, qvguiFontMgrGetName(1));
	// A failed load answers 0, which is also the default face's slot; a successful one answers 1
	// or more.
	EXPECT_EQ(0, qvguiFontMgrLoadFont("gone", "nothing/here.ttf", 20.0f));
	// The temporary stream closes at the end of the statement, so the text is on disk before the
	// load reads it.
	std::ofstream("bad.ttf") << "not a font, but long enough to be read";
	EXPECT_EQ(0, qvguiFontMgrLoadFont("bad", "bad.ttf", 20.0f)) << "no table directory";
	// The first success must be slot 1, which also shows that the two failed loads above used up
	// no slot. Fifteen loads plus the default face make sixteen.
	for (s32 i = 1; i < 16; i++) {
		ASSERT_EQ(i, qvguiFontMgrLoadFont(("f" + std::to_string(i)).c_str(), kFont, 14.0f)) << i;
	}
	EXPECT_STREQ("mod:font_f3", qvguiFontMgrGetCatalogId(3));
	const u32 since = sysLogEntryGetSequence();
	EXPECT_EQ(0, qvguiFontMgrLoadFont("f16", kFont, 14.0f));
	EXPECT_EQ(1, logCount("QVGUI fontmgr: max fonts reached (16), cannot load 'f16'", since));
	EXPECT_EQ(16, qvguiFontMgrGetCount());
	// 15 is the last valid slot; 16 is out of range and falls back to slot 0 instead of keeping
	// 15.
	qvguiFontMgrSetActive(15);
	EXPECT_EQ(15, qvguiFontMgrGetActive());
	qvguiFontMgrSetActive(16);
	EXPECT_EQ(0, qvguiFontMgrGetActive());
}

TEST_F(Fonts, PushAndPopStayPairedWhenASlotHasNoGlyphsYet)
{
	const s32 slot = qvguiFontMgrLoadFont("late", kFont, 18.0f);
	ASSERT_EQ(1, slot);
	ImGuiIO &io = ImGui::GetIO();
	io.DisplaySize = ImVec2(640, 480);
	io.DeltaTime = 1.0f / 60.0f;
	ImGui::NewFrame();
	// Read after NewFrame, which sets the current font for the frame.
	ImFont *before = ImGui::GetFont();
	qvguiFontMgrPushFont(slot); // loaded after the atlas was built: the default font
	qvguiFontMgrPushFont(99);   // out of range: the default font
	qvguiFontMgrPopFont();
	qvguiFontMgrPopFont();
	qvguiFontMgrPopFont(); // one pop too many changes nothing
	EXPECT_EQ(before, ImGui::GetFont());
	ImGui::Render();
	EXPECT_TRUE(io.Fonts->IsBuilt()) << "the built atlas is left as it is";
}

TEST_F(Fonts, GlowDrawsEightCopiesAPassAtMostFourPassesThenShadowThenText)
{
	const s32 one = drawnVertices("A");
	ASSERT_GT(one, 0);
	// copies is how often the single glyph is drawn, at four vertices each. The 9-pass case is
	// capped at 4 passes of 8 copies, plus shadow and text: 34 copies, 136 vertices.
	struct Case {
		const char *what;
		font_glow_def glow;
		font_shadow_def shadow;
		s32 copies;
	} cases[] = {
		{ "defaults: shadow and text", { 0, 0, 0x0080FFFFu, 2 }, { 1, 1, 0x000000A0u }, 2 },
		{ "9 passes draw 4", { 2, 1, 0xFF0000FFu, 9 }, { 1, 1, 0x000000A0u }, 4 * 8 + 2 },
		{ "0 passes draw 1", { 2, 1, 0xFF0000FFu, 0 }, { 0, 0, 0x000000A0u }, 8 + 1 },
		{ "no intensity, no glow", { 2, 0, 0xFF0000FFu, 3 }, { 1, 1, 0x000000A0u }, 2 },
		{ "a clear shadow is not drawn", { 0, 0, 0, 2 }, { 3, 3, 0x00000000u }, 1 },
		{ "no offset, no shadow", { 0, 0, 0, 2 }, { 0, 0, 0x000000FFu }, 1 },
	};
	for (const Case &c : cases) {
		// Both settings are replaced in every round, so no case depends on the one before it.
		qvguiFontMgrSetGlow(&c.glow);
		qvguiFontMgrSetShadow(&c.shadow);
		EXPECT_EQ(c.copies * 4, drawnVertices("A")) << c.what;
	}
	EXPECT_EQ(0, drawnVertices("")) << "nothing for an empty text";
}

TEST_F(Fonts, TheGlowCopiesSitOnTheirCircleWithTheirShareOfAlpha)
{
	// Radius 4, intensity 1 and a single pass; the colour's lowest byte is its alpha, 0xC8 or 200.
	const font_glow_def glow = { 4, 1, 0x102030C8u, 1 };
	const font_shadow_def none = { 0, 0, 0 };
	qvguiFontMgrSetGlow(&glow);
	qvguiFontMgrSetShadow(&none);
	ImGuiIO &io = ImGui::GetIO();
	io.DisplaySize = ImVec2(640, 480);
	io.DeltaTime = 1.0f / 60.0f;
	ImGui::NewFrame();
	ImGui::SetNextWindowPos(ImVec2(0, 0));
	ImGui::SetNextWindowSize(ImVec2(600, 400));
	ImGui::Begin("fonts", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings);
	ImDrawList *dl = ImGui::GetWindowDrawList();
	const s32 start = dl->VtxBuffer.Size;
	qvguiFontMgrDrawText(100, 100, 0xFFFFFFFFu, "A");
	// The vertices are copied out while the window is current, so the checks below do not depend
	// on the draw list after the frame ends.
	std::vector<ImDrawVert> v(dl->VtxBuffer.Data + start, dl->VtxBuffer.Data + dl->VtxBuffer.Size);
	ImGui::End();
	ImGui::Render();
	ASSERT_EQ(9u * 4, v.size());
	// The text is drawn last, after eight quads, so its first vertex is number 32. Comparing the
	// same corner of each quad cancels the glyph's own offset from the pen position.
	const ImVec2 text = v[8 * 4].pos;
	// The first copy: radius 4 to the right; the fifth: 0.707 x 4 down and right. Alpha 200 / 4 and 0.7 of it.
	EXPECT_NEAR(text.x + 4.0f, v[0].pos.x, 1e-3f);
	EXPECT_NEAR(text.y, v[0].pos.y, 1e-3f);
	// The library starts text on whole pixels: 100 + 2.0 (just under) lands on 101.
	EXPECT_NEAR(text.x + floorf(0.707f * 4.0f * 0.70710678f), v[4 * 4].pos.x, 1e-3f);
	EXPECT_EQ(IM_COL32(0x10, 0x20, 0x30, 50), v[0].col);
	EXPECT_EQ(IM_COL32(0x10, 0x20, 0x30, 35), v[4 * 4].col);
}

TEST(FontModNames, SlugsAndFontJsonNamesFollowTheirRules)
{
	// Letters are lowered, a space becomes a dash, and dots, underscores and digits stay. No dash
	// is left at the end, and a name with nothing usable gives an empty slug.
	struct Slug {
		const char *folder, *want;
	} slugs[] = {
		{ "My Font!", "my-font" }, { "A.b_C-9", "a.b_c-9" }, { "!!!", "" }, { "Ünï", "n" },
	};
	for (const Slug &c : slugs) {
		char out[96];
		qvguiFontModSlug(c.folder, out, sizeof(out));
		EXPECT_STREQ(c.want, out) << c.folder;
	}
	// Only a complete string value counts: a number, a missing key or text cut short gives an
	// empty name. An escape yields the character after the backslash, so \n becomes a plain n.
	struct Name {
		const char *text, *want;
	} names[] = {
		{ R"({"name": "Pixel Sans", "author": "x"})", "Pixel Sans" },
		{ "{\"author\":\"a\",\n\"name\"\t:\r\n \"Tab\"}", "Tab" },
		{ R"({"name":"Say \"hi\" \\ \n"})", "Say \"hi\" \\ n" },
		{ R"({"name": 7})", "" },
		{ R"({"title":"x"})", "" },
		{ R"({"name":"cut)", "" },
		{ R"({"name")", "" },
		{ "[", "" },
	};
	for (const Name &c : names) {
		// Filled beforehand so that a scan finding no name must clear the buffer, not merely leave
		// it alone.
		char out[96] = "stale";
		qvguiFontModScanName(c.text, strlen(c.text), out, sizeof(out));
		EXPECT_STREQ(c.want, out) << c.text;
	}
	const std::string longName = "{\"name\":\"" + std::string(200, 'n') + "\"}";
	char out[96];
	qvguiFontModScanName(longName.data(), longName.size(), out, sizeof(out));
	// A name of 200 characters is cut to 95, leaving room for the terminator in the 96 bytes.
	EXPECT_EQ(95u, strlen(out));
}

TEST_F(Fonts, FontModsComeFromLocalFoldersOnlyEachListedOnce)
{
	const std::string cp = "cp '" + std::string(kFont) + "' ";
	s_sh("mkdir -p 'mods/My Font!' mods/Fonts/A mods/Fonts/B mods/theme.legacy_backup mods/x.legacy_backup "
		 "mods/legacy_backup mods/inbox/Evil mods/untrusted/Evil mods/shared/Evil mods/big mods/notfont mods/empty "
		 "outside/Linked");
	// The upper-case extension must be accepted as well.
	s_sh(cp + "'mods/My Font!/MyFont.TTF'");
	for (const char *d : { "mods/Fonts/A/a.ttf", "mods/Fonts/B/b.otf", "mods/theme.legacy_backup/f.ttf",
				 "mods/x.legacy_backup/f.ttf", "mods/legacy_backup/f.ttf", "mods/inbox/Evil/f.ttf",
				 "mods/untrusted/Evil/f.ttf", "mods/shared/Evil/f.ttf", "mods/big/f.ttf", "outside/Linked/f.ttf" }) {
		s_sh(cp + d);
	}
	std::ofstream("mods/Fonts/A/font.json") << R"({"name":"Alpha Sans","author":"me"})";
	// The padding makes the file too large to be used, so the font is listed under its folder's
	// name although "name" comes first in the text.
	std::ofstream("mods/big/font.json") << "{\"name\":\"Too Big\",\"pad\":\"" << std::string(70000, ' ') << "\"}";
	std::ofstream("mods/notfont/f.ttf") << "plain text that is no font at all";
	// The target is absolute because a relative one would be resolved from the link's own folder,
	// mods.
	ASSERT_EQ(0, symlink((m_Dir + "/outside/Linked").c_str(), "mods/Linked"));
	// "mods" and the file layer's "mods" are the same folder: each font is listed once.
	qvguiFontModRescan();
	std::vector<std::string> got;
	for (s32 i = 0; i < qvguiFontModGetCount(); i++) {
		got.push_back(std::string(qvguiFontModGetId(i)) + "|" + qvguiFontModGetName(i) + "|" + qvguiFontModGetPath(i));
	}
	// The order is by bytes of the path, capitals before small letters: Fonts, My Font!, big,
	// legacy_backup. A folder ending in ".legacy_backup" is skipped, but one named exactly
	// "legacy_backup" is listed.
	const std::vector<std::string> want = {
		"user.a.font|Alpha Sans|mods/Fonts/A/a.ttf",
		"user.b.font|B|mods/Fonts/B/b.otf",
		"user.my-font.font|My Font!|mods/My Font!/MyFont.TTF",
		"user.big.font|big|mods/big/f.ttf",
		"user.legacy_backup.font|legacy_backup|mods/legacy_backup/f.ttf",
	};
	EXPECT_EQ(want, got);
	EXPECT_EQ(nullptr, qvguiFontModGetActivePath());
	qvguiFontModSetActiveId("user.my-font.font");
	EXPECT_STREQ("mods/My Font!/MyFont.TTF", qvguiFontModGetActivePath());
	// An id that is not in the list gives no path, so the font chosen before it does not linger.
	qvguiFontModSetActiveId("user.inbox.font");
	EXPECT_EQ(nullptr, qvguiFontModGetActivePath());
	qvguiFontModSetActiveId(nullptr);
	EXPECT_STREQ("", qvguiFontModGetActiveId());
	// Out of range, the mod list answers an empty string, whereas qvguiFontMgrGetName answers
	// null.
	EXPECT_STREQ("", qvguiFontModGetId(99));
}

} // namespace

// Rebuilding the atlas (a font mod chosen in the settings) clears every face; the slots must come back with it.
TEST_F(Fonts, AnAtlasRebuildGivesLoadedSlotsTheirOwnFaceBack)
{
	const s32 slot = qvguiFontMgrLoadFont("rebuilt", kFont, 18.0f);
	ASSERT_EQ(1, slot);
	const u32 since = sysLogEntryGetSequence();
	// This only files the request; the rebuild happens in the frame that follows, which is why the
	// log is checked after it.
	qvguiRequestFontAtlasRebuild();
	frame();
	EXPECT_EQ(1, logCount("qvgui: font atlas rebuilt", since));
	ImGuiIO &io = ImGui::GetIO();
	ASSERT_TRUE(io.Fonts->IsBuilt());
	io.DisplaySize = ImVec2(640, 480);
	io.DeltaTime = 1.0f / 60.0f;
	ImGui::NewFrame();
	ImFont *before = ImGui::GetFont();
	qvguiFontMgrPushFont(slot);
	ImFont *pushed = ImGui::GetFont();
	EXPECT_NE(before, pushed) << "the slot's face was added back to the rebuilt atlas";
	EXPECT_TRUE(pushed->IsLoaded());
	// The size given at loading must survive the rebuild along with the face.
	EXPECT_FLOAT_EQ(18.0f, pushed->FontSize);
	qvguiFontMgrPopFont();
	ImGui::Render();
}
