// The theme editor: slugs and cleaned texts over hostile names, the saved
// folder and ".qvmod" read back by python's json and zipfile (a quote in the
// name included), registration of the saved theme, live apply, "auto" and
// "Reset", failures, and the ways the window closes, on the headless GUI.
// The Interface tab's context menu on the headless GUI. The program runs
// walk Settings -> Interface by smoke events: the menu style and font
// combos (a font under "inbox" not listed), the editor saving "My Theme!"
// typed by the smoke text event, and, at the next start, deleting a folder
// theme and an archive theme by their context menus.
#include "qvgui_fixture.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "config.h"
#include "fs.h"
#include "platform.h"
#include "program_run.h"
#include "qvgui_interface.h"
#include "qvgui_itemrec.h"
#include "qvgui_style.h"
#include "qvgui_themeeditor.h"
#include "qvgui_themereg.h"
#include "system.h"

using namespace guitest;

namespace {

std::string s_slug(const char *name)
{
	char out[128];
	qvguiThemeEditorSlug(name, out, sizeof(out));
	return out;
}

// Runs a python script in dir; its output, with rc set.
std::string s_python(const std::string &dir, const std::string &script, int *rc)
{
	std::ofstream(dir + "/check.py") << script;
	return programrun::output("cd '" + dir + "' && " + std::string(QV_PYTHON3) + " check.py 2>&1", rc);
}

} // namespace

TEST(ThemeEditorTexts, SlugsKeepLowerLettersDigitsDashAndUnderscore)
{
	const struct {
		const char *name, *slug;
	} cases[] = {
		{ "My Theme!", "my-theme" },
		{ "My Theme", "my-theme" },
		{ " A_b-C 9", "-a_b-c-9" },
		{ "../../etc/passwd", "etcpasswd" },
		{ "\"quoted\\name\"", "quotedname" },
		{ "!!!", "" },
		{ "", "" },
		{ "caf\xc3\xa9 \xe2\x9c\x93", "caf-" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(c.slug, s_slug(c.name)) << c.name;
	}
	EXPECT_EQ(std::string(62, 'a'), s_slug(std::string(100, 'A').c_str()));
	char tiny[4];
	qvguiThemeEditorSlug("abcdef", tiny, sizeof(tiny));
	EXPECT_STREQ("abc", tiny);

	char clean[64];
	qvguiThemeEditorCleanText("a\"b\\c\td\x01\x7f" "e", clean, sizeof(clean));
	EXPECT_STREQ("abcde", clean);
	qvguiThemeEditorCleanText("caf\xc3\xa9", clean, sizeof(clean));
	EXPECT_STREQ("caf\xc3\xa9", clean) << "UTF-8 stays";
}

TEST(ThemeEditorTexts, TheFieldTableIsInPaletteOrderWithItsGroups)
{
	s32 perGroup[5] = {};
	for (s32 i = 0; i < THEMEEDITOR_FIELD_COUNT; i++) {
		const PalFieldInfo *f = qvguiThemeEditorField(i);
		ASSERT_NE(nullptr, f);
		EXPECT_EQ(i, f->index);
		perGroup[f->group]++;
	}
	EXPECT_EQ(nullptr, qvguiThemeEditorField(24));
	EXPECT_EQ(nullptr, qvguiThemeEditorField(-1));
	EXPECT_EQ(5, perGroup[PFG_FRAME]);
	EXPECT_EQ(3, perGroup[PFG_TEXT]);
	EXPECT_EQ(4, perGroup[PFG_INTERACT]);
	EXPECT_EQ(9, perGroup[PFG_SEMANTIC]);
	EXPECT_EQ(3, perGroup[PFG_RESERVED]);
	EXPECT_STREQ("titleGlow", qvguiThemeEditorField(20)->jsonKey);
	EXPECT_STREQ("unused38", qvguiThemeEditorField(14)->jsonKey);
}

// [SECTION] with the GUI started, in a folder of its own

class ThemeEditor : public GuiTest {
protected:
	void SetUp() override
	{
		char cwd[4096];
		ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
		m_Cwd = cwd;
		m_Dir = m_Cwd + "/themeeditor_" + testing::UnitTest::GetInstance()->current_test_info()->name();
		programrun::output("rm -rf '" + m_Dir + "' && mkdir -p '" + m_Dir + "/save'");
		ASSERT_EQ(0, chdir(m_Dir.c_str()));
		std::vector<std::string> args = { "qv_gui_themereg_test", "--savedir", m_Dir + "/save", "--basedir", m_Dir };
		std::vector<char *> argv;
		for (std::string &a : args) {
			argv.push_back(a.data());
		}
		argv.push_back(nullptr);
		sysInitArgs((s32)args.size(), argv.data());
		fsInit();
		assetCatalogInit();
		GuiTest::SetUp();
		qvguiThemeLoaderShutdown();
		configSetFromString("Theme.SeenMods", "");
		configSetFromString("Theme.ActiveTheme", "base:theme_blue");
		qvguiThemeLoaderInit();
		qvguiThemeEditorHide();
		qvguiThemeEditorSetSaveName("My Theme");
		qvguiThemeEditorSetSaveAuthor("");
		qvguiThemeEditorSetBundle("", "");
	}
	void TearDown() override
	{
		qvguiThemeEditorHide();
		qvguiThemeLoaderShutdown();
		GuiTest::TearDown();
		if (!m_Cwd.empty()) {
			EXPECT_EQ(0, chdir(m_Cwd.c_str()));
		}
	}
	s32 rowOf(const char *id)
	{
		for (s32 i = 0; i < qvguiThemeGetCount(); i++) {
			if (strcmp(qvguiThemeGetId(i), id) == 0) {
				return i;
			}
		}
		return -1;
	}
	// One GUI frame at 1280 x 720 with the editor drawn as the GUI pass draws it, after the window behind it
	// when there is one (left of the editor, a button in its middle).
	void editorFrame()
	{
		ImGuiIO &io = ImGui::GetIO();
		io.DisplaySize = ImVec2(1280, 720);
		io.DeltaTime = 1.0f / 60.0f;
		ImGui::NewFrame();
		if (m_Behind) {
			ImGui::SetNextWindowPos(ImVec2(0, 0));
			ImGui::SetNextWindowSize(ImVec2(220, 720));
			ImGui::Begin("Behind", nullptr,
					ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
							ImGuiWindowFlags_NoSavedSettings);
			ImGui::SetCursorPos(ImVec2(20, 300));
			m_BehindPressed += ImGui::Button("Behind Button", ImVec2(160, 40));
			ImGui::End();
		}
		qvguiThemeEditorRender(1280, 720);
		ImGui::Render();
	}
	void click(f32 x, f32 y)
	{
		ImGui::GetIO().AddMousePosEvent(x, y);
		editorFrame();
		ImGui::GetIO().AddMouseButtonEvent(0, true);
		editorFrame();
		ImGui::GetIO().AddMouseButtonEvent(0, false);
		editorFrame();
	}
	bool clickItem(const char *label)
	{
		QvguiRecItem it;
		if (!qvguiItemRecFind("Theme Editor", label, &it)) {
			return false;
		}
		click((it.x0 + it.x1) * 0.5f, (it.y0 + it.y1) * 0.5f);
		return true;
	}
	std::string m_Cwd, m_Dir;
	bool m_Behind = false;
	int m_BehindPressed = 0;
};

// "My Theme!" saves mods/my-theme/{mod.json,theme.json}: valid JSON with the id, the 15 base words (the
// reserved ones too), no "titleGlow" after "auto", the bundle, and "mod:my-theme" registered.
TEST_F(ThemeEditor, SavingAFolderWritesValidJsonAndRegistersTheTheme)
{
	qvguiThemeEditorShow();
	qvguiThemeEditorSetSaveName("My Theme!");
	qvguiThemeEditorSetWord(0, 0xFF0000FFu);
	qvguiThemeEditorSetWord(16, 0x11223344u);
	qvguiThemeEditorSetWord(20, 0); // "auto" on Title Glow
	qvguiThemeEditorSetBundle("user.chrome\"x", "user.dejavu.font");
	const u32 seq = sysLogEntryGetSequence();
	ASSERT_EQ(1, qvguiThemeEditorSaveFolder());
	s32 ok = 0;
	EXPECT_STREQ("Saved to mods/", qvguiThemeEditorGetStatus(&ok));
	EXPECT_EQ(1, ok);
	EXPECT_EQ(1, logCount("Theme editor: saved theme 'My Theme!' to mods/my-theme/", seq));
	EXPECT_GE(rowOf("mod:my-theme"), 0);
	EXPECT_STREQ("base:theme_blue", qvguiThemeGetActiveId()) << "saving does not change the active theme";

	int rc = -1;
	const std::string out = s_python(m_Dir,
			"import json\n"
			"m = json.load(open('mods/my-theme/mod.json'))\n"
			"t = json.load(open('mods/my-theme/theme.json'))\n"
			"assert m['id'] == 'my-theme' and m['name'] == 'My Theme!' and m['author'] == 'User', m\n"
			"assert m['version'] == '1.0' and m['base_fallback'] == 'base:theme_blue', m\n"
			"p = t['palette']\n"
			"base = ['dialog_border1','dialog_titlebg','dialog_border2','dialog_titlefg','dialog_bodybg','unused14',"
			"'item_unfocused','item_disabled','item_focused_inner','checkbox_checked','item_focused_outer',"
			"'listgroup_headerbg','listgroup_headerfg','unused34','unused38']\n"
			"assert all(k in p for k in base), p\n"
			"assert p['dialog_border1'] == 'ff0000ff' and p['textPositive'] == '11223344', p\n"
			"assert 'titleGlow' not in p, p\n"
			"assert t['menuStyle'] == 'user.chromex' and t['font'] == 'user.dejavu.font', t\n"
			"assert t['scanline'] == {'enabled': True, 'alpha': 0.8} and t['soundPack'] == 'default', t\n"
			"assert t['textGlow']['color'] == '0080ffff', t\n"
			"print('ok')\n",
			&rc);
	EXPECT_EQ(0, rc) << out;
	EXPECT_EQ("ok\n", out);

	// The registry reads the saved theme back: applying it gives the edited accent.
	qvguiSetPalette(1);
	ASSERT_EQ(1, qvguiThemeLoadFromCatalog("mod:my-theme"));
	EXPECT_EQ(0xFF0000FFu, qvguiGetActivePaletteRaw()[0]);
}

// Quotes, backslashes and control characters in the name and author are dropped before writing, so both
// texts stay valid JSON (the theme reader decodes no escapes); the archive holds both, by python's zipfile.
TEST_F(ThemeEditor, AQuoteInTheNameStillGivesValidJsonInTheFolderAndTheArchive)
{
	qvguiThemeEditorShow();
	qvguiThemeEditorSetSaveName("Bad \"Name\" \\ x");
	qvguiThemeEditorSetSaveAuthor("Ann \"A\"\tB");
	const u32 seq = sysLogEntryGetSequence();
	ASSERT_EQ(1, qvguiThemeEditorSaveFolder());
	ASSERT_EQ(1, qvguiThemeEditorSaveQvmod());
	EXPECT_STREQ("Saved as .qvmod", qvguiThemeEditorGetStatus(nullptr));
	EXPECT_EQ(1, logCount("Theme editor: saved theme 'Bad Name  x' as mods/bad-name--x.qvmod", seq));
	int rc = -1;
	const std::string out = s_python(m_Dir,
			"import json, subprocess, zipfile\n"
			"for t in (open('mods/bad-name--x/mod.json').read(), open('mods/bad-name--x/theme.json').read()):\n"
			"  d = json.loads(t)\n"
			"  assert d['name'] == 'Bad Name  x' and d['author'] == 'Ann AB', d\n"
			"assert subprocess.run(['unzip', '-tq', 'mods/bad-name--x.qvmod'], capture_output=True).returncode == 0\n"
			"z = zipfile.ZipFile('mods/bad-name--x.qvmod')\n"
			"assert json.loads(z.read('mod.json'))['id'] == 'bad-name--x'\n"
			"assert json.loads(z.read('theme.json'))['name'] == 'Bad Name  x'\n"
			"print('ok')\n",
			&rc);
	EXPECT_EQ(0, rc) << out;
	EXPECT_EQ("ok\n", out);
}

TEST_F(ThemeEditor, SaveFailuresSetTheStatusAndAnEmptySlugSavesNothing)
{
	qvguiThemeEditorShow();
	qvguiThemeEditorSetSaveName("!!!");
	u32 seq = sysLogEntryGetSequence();
	EXPECT_EQ(0, qvguiThemeEditorSaveFolder());
	EXPECT_STREQ("Save failed — check logs", qvguiThemeEditorGetStatus(nullptr));
	EXPECT_EQ(0, logCount("Theme editor:", seq));
	EXPECT_EQ(0, qvguiThemeEditorSaveQvmod());
	EXPECT_STREQ(".qvmod save failed — check logs", qvguiThemeEditorGetStatus(nullptr));
	EXPECT_EQ(PLAT_PATH_NONE, platPathType("mods"));

	// "mods" is a file: the folder cannot be made.
	std::ofstream("mods") << "x";
	qvguiThemeEditorSetSaveName("Fine");
	seq = sysLogEntryGetSequence();
	EXPECT_EQ(0, qvguiThemeEditorSaveFolder());
	EXPECT_EQ(1, logCount("Theme editor: cannot create 'mods/' directory (errno", seq));
	EXPECT_EQ(0, qvguiThemeEditorSaveQvmod());
	s32 ok = 1;
	EXPECT_STREQ(".qvmod save failed — check logs", qvguiThemeEditorGetStatus(&ok));
	EXPECT_EQ(0, ok);
}

// Edits apply live and stay after closing; opening twice does not copy again; "Reset" restores the palette
// that was active when the editor opened; "auto" on Title Glow falls back to the highlight accent.
TEST_F(ThemeEditor, EditsApplyLiveResetRestoresTheOpeningPaletteAndAutoDerives)
{
	qvguiSetPalette(2);
	const u32 red0 = qvguiGetActivePaletteRaw()[0];
	u32 seq = sysLogEntryGetSequence();
	qvguiThemeEditorShow();
	EXPECT_EQ(1, logCount("Theme editor: opened", seq));
	EXPECT_EQ(red0, qvguiThemeEditorGetWord(0));
	qvguiThemeEditorSetWord(0, 0x00FF00FFu);
	EXPECT_EQ(0x00FF00FFu, qvguiGetActivePaletteRaw()[0]);
	qvguiThemeEditorShow();
	EXPECT_EQ(0x00FF00FFu, qvguiThemeEditorGetWord(0)) << "a second Show does not copy again";

	qvguiThemeEditorSetWord(20, 0);
	EXPECT_EQ(qvguiGetActivePaletteRaw()[2] >> 8, qvguiGetTitleGlow() >> 8) << "the highlight accent's colour";

	qvguiThemeEditorReset();
	EXPECT_EQ(red0, qvguiThemeEditorGetWord(0));
	EXPECT_EQ(red0, qvguiGetActivePaletteRaw()[0]);

	qvguiThemeEditorSetWord(0, 0x0000FFFFu);
	seq = sysLogEntryGetSequence();
	qvguiThemeEditorHide();
	EXPECT_EQ(1, logCount("Theme editor: closed", seq));
	EXPECT_EQ(0, qvguiThemeEditorIsVisible());
	EXPECT_EQ(0x0000FFFFu, qvguiGetActivePaletteRaw()[0]) << "the edit stays applied";
}

// The window draws its fields and buttons; "Close" and a click on empty space outside close it, a click
// inside does not, and "Load Theme" copies the loaded palette into the working one.
TEST_F(ThemeEditor, TheWindowClosesByItsButtonAndByAClickOutsideButNotInside)
{
	qvguiThemeEditorShow();
	editorFrame();
	editorFrame();
	QvguiRecItem it;
	for (const char *label : { "Save", "Save as .qvmod", "Reset", "Close", "Name", "Author", "Load Theme", "Menu Style",
				 "Font", "Primary", "Checkbox" }) {
		EXPECT_TRUE(qvguiItemRecFind("Theme Editor", label, &it)) << label;
	}
	u32 seq = sysLogEntryGetSequence();
	ASSERT_TRUE(clickItem("Close"));
	EXPECT_EQ(1, logCount("Theme editor: exit — Close button", seq));
	EXPECT_EQ(0, qvguiThemeEditorIsVisible());

	qvguiThemeEditorShow();
	editorFrame();
	editorFrame();
	ASSERT_TRUE(qvguiItemRecFind("Theme Editor", "Reset", &it));
	seq = sysLogEntryGetSequence();
	click(it.x1 + 4, it.y0 - 30); // inside the window, on no item
	EXPECT_EQ(1, qvguiThemeEditorIsVisible());
	click(4, 4);
	EXPECT_EQ(1, logCount("Theme editor: exit — click outside modal rect", seq));
	EXPECT_EQ(0, qvguiThemeEditorIsVisible());

	// "Load Theme": the green theme's words become the working palette.
	qvguiThemeEditorShow();
	editorFrame();
	editorFrame();
	ASSERT_TRUE(clickItem("Load Theme"));
	editorFrame();
	char label[96];
	snprintf(label, sizeof(label), "%s (base:theme_green)", qvguiThemeGetName(rowOf("base:theme_green")));
	ASSERT_TRUE(qvguiItemRecFind("##Combo_01", label, &it)) << label;
	click((it.x0 + it.x1) * 0.5f, (it.y0 + it.y1) * 0.5f);
	EXPECT_STREQ("base:theme_green", qvguiThemeGetActiveId());
	EXPECT_EQ(qvguiGetBuiltinPaletteRaw(3)[0], qvguiThemeEditorGetWord(0));
	EXPECT_EQ(1, qvguiThemeEditorIsVisible()) << "a click in the combo's list does not close the editor";
}

// The editor blocks the window behind it, whose items are then never hovered: a click on one of them still
// leaves the editor open (with the item recorder and, as the program's own GUI runs, without it), and the
// item is not pressed; a click on that window's empty space closes the editor.
TEST_F(ThemeEditor, AClickOnAnotherWindowsItemLeavesItOpenAndOneOnItsEmptySpaceClosesIt)
{
	m_Behind = true;
	editorFrame();
	qvguiThemeEditorShow();
	editorFrame();
	editorFrame();
	QvguiRecItem it;
	ASSERT_TRUE(qvguiItemRecFind("Behind", "Behind Button", &it));
	ASSERT_TRUE(qvguiItemRecFind("Theme Editor", "Close", nullptr));
	const f32 x = (it.x0 + it.x1) * 0.5f, y = (it.y0 + it.y1) * 0.5f;
	const u32 seq = sysLogEntryGetSequence();
	click(x, y);
	EXPECT_EQ(1, qvguiThemeEditorIsVisible()) << "a click on another window's item";
	qvguiItemRecUninstall();
	click(x, y);
	EXPECT_EQ(1, qvguiThemeEditorIsVisible()) << "the same click without the item recorder";
	EXPECT_EQ(0, logCount("Theme editor: exit", seq));
	EXPECT_EQ(0, m_BehindPressed) << "the window behind stays blocked";
	click(x, y + 100); // the same window, on no item
	EXPECT_EQ(1, logCount("Theme editor: exit — click outside modal rect", seq));
	EXPECT_EQ(0, qvguiThemeEditorIsVisible());
	qvguiItemRecInstall();
}

// [SECTION] the program

namespace {

// Frame-keyed smoke events from frame `at`, one every `step` frames.
struct Events {
	int at;
	std::vector<std::string> list;
	Events &add(const std::string &fields, int step = 24)
	{
		list.push_back("{\"at_frame\":" + std::to_string(at) + "," + fields + "}");
		at += step;
		return *this;
	}
	Events &item(const char *window, const char *label, int step = 24)
	{
		return add("\"type\":\"item\",\"window\":\"" + std::string(window) + "\",\"label\":\"" + label + "\"", step);
	}
	Events &key(const char *name, int times = 1)
	{
		for (int i = 0; i < times; i++) {
			add("\"type\":\"key\",\"key\":\"" + std::string(name) + "\"", 6);
		}
		return *this;
	}
	Events &text(const char *t) { return add("\"type\":\"text\",\"text\":\"" + std::string(t) + "\"", 12); }
	Events &rightClick(int x, int y)
	{
		return add("\"type\":\"mouse\",\"button\":\"right\",\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y));
	}
	std::string json() const
	{
		std::string s = "{\"scenario_name\":\"interface_editor\",\"verbose\":1,\"fixed_step\":true,\"seed\":1,"
						"\"timeout_seconds\":120,\"input_sequence\":[";
		for (size_t i = 0; i < list.size(); i++) {
			s += (i ? "," : "") + list[i];
		}
		return s + ",{\"at_frame\":" + std::to_string(at) + ",\"type\":\"exit\"}]}";
	}
};

const char k_Settings[] = "[Video]\nDefaultFullscreen=0\nDefaultWidth=1280\nDefaultHeight=1024\nUIScaleMult=0.7\nScanlines=0\n";

// One start of the program in dir with the script; its output.
std::string s_start(const std::string &dir, const Events &e, int *rc)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	std::ofstream(dir + "/script.json", std::ios::binary) << e.json();
	const char *bin = getenv("QV_BINARY_DIR");
	const std::string cmd = "cd '" + dir + "' && ASAN_OPTIONS=detect_leaks=0 '" + std::string(bin ? bin : ".") +
		"/bin/QorvaneVell' --savedir ./save --smoke script.json " + programrun::withFixtureRom(dir, "--main-menu") +
		" > out.txt 2>&1";
	const int status = system(cmd.c_str());
	*rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	return programrun::readFile(dir + "/out.txt");
}

} // namespace

// One start walks Settings -> Interface: two custom themes are pressed (where they are drawn is noted for the
// next start), the menu style and the font combos are changed, and the theme editor saves "My Theme!" typed by
// the smoke text event as a folder and as a ".qvmod". The next start deletes both custom themes through their
// context menus and the confirmation: the folder theme's folder and the archive theme's archive go, the mods
// folder stays.
TEST(InterfaceProgram, StyleAndFontCombosTheEditorsSavedThemeAndDeletingACustomTheme)
{
	const std::string dir = "interface_editor_program";
	programrun::output("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save' '" + dir + "/mods/aged-theme' '" + dir +
			"/mods/Fonts/dejavu' '" + dir + "/mods/inbox/evil'");
	std::ofstream(dir + "/save/qv.ini", std::ios::binary) << k_Settings;
	// No "mod.json": the start's legacy migration leaves the folder a folder (it packs folders with one).
	std::ofstream(dir + "/mods/aged-theme/theme.json")
			<< "{\"name\":\"Aged Theme\",\"palette\":{\"dialog_border1\":\"80602040\"}}";
	const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
	programrun::output("cp '" + font + "' '" + dir + "/mods/Fonts/dejavu/' && cp '" + font + "' '" + dir + "/mods/inbox/evil/'");
	std::ofstream(dir + "/mods/Fonts/dejavu/font.json") << "{\"name\":\"DejaVu Test\"}";
	std::ofstream(dir + "/mods/inbox/evil/font.json") << "{\"name\":\"Inbox Font\"}";
	// An archive theme: deleting it removes the archive, never the mods folder that holds it.
	int zipRc = -1;
	s_python(dir,
			"import zipfile\n"
			"with zipfile.ZipFile('mods/ab-archive.qvmod', 'w') as z:\n"
			"  z.writestr('mod.json', '{\"id\":\"ab-archive\",\"name\":\"Ab Archive\"}')\n"
			"  z.writestr('theme.json', '{\"name\":\"Ab Archive\",\"palette\":{}}')\n",
			&zipRc);
	ASSERT_EQ(0, zipRc);

	Events e{ 60, {} };
	e.item("##main_menu", "Settings").item("##main_menu", "Interface").item("##main_menu", "Ab Archive");
	e.item("##main_menu", "Aged Theme");
	e.item("##main_menu", "Menu Style").item("##Combo_00", "Classic (base-game)");
	e.item("##main_menu", "Font").item("##Combo_00", "DejaVu Test");
	e.item("##main_menu", "Open Color Editor...").item("Theme Editor", "Name");
	e.key("End").key("Backspace", 10).text("My Theme!");
	e.item("Theme Editor", "Save").item("Theme Editor", "Save as .qvmod").item("Theme Editor", "Close");
	int rc = -1;
	std::string out = s_start(dir, e, &rc);
	ASSERT_EQ(0, rc) << out;
	EXPECT_NE(out.find("QVGUI font mod: scan complete \xE2\x80\x94 1 fonts registered"), std::string::npos)
			<< "the font under inbox is not listed\n" << out;
	EXPECT_TRUE(programrun::inOrder(out,
			{ "SMOKE: item 'Aged Theme' in '##main_menu' clicked",
					"UI.CHROME: style changed to 'Classic (base-game)' (id=", "UI.FONT: selection changed to 'DejaVu Test'",
					"qvgui: font atlas rebuilt", "Theme editor: opened", "SMOKE: text 'My Theme!'",
					"Theme editor: saved theme 'My Theme!' to mods/my-theme/",
					"QVGUI theme loader: registered mod theme 'mod:my-theme'",
					"Theme editor: saved theme 'My Theme!' as mods/my-theme.qvmod", "Theme editor: exit — Close button",
					"Theme editor: closed" }))
			<< out;
	const std::string ini = programrun::readFile(dir + "/save/qv.ini");
	EXPECT_NE(ini.find("FontId=user.dejavu.font\n"), std::string::npos) << ini;
	int pyRc = -1;
	const std::string py = s_python(dir,
			"import json, subprocess, zipfile\n"
			"m = json.load(open('mods/my-theme/mod.json'))\n"
			"t = json.load(open('mods/my-theme/theme.json'))\n"
			"assert m['id'] == 'my-theme' and m['name'] == 'My Theme!' and t['name'] == 'My Theme!', (m, t)\n"
			"assert subprocess.run(['unzip', '-tq', 'mods/my-theme.qvmod'], capture_output=True).returncode == 0\n"
			"assert json.loads(zipfile.ZipFile('mods/my-theme.qvmod').read('theme.json'))['name'] == 'My Theme!'\n"
			"print('ok')\n",
			&pyRc);
	EXPECT_EQ(0, pyRc) << py;

	// Where the custom themes' buttons were drawn: the next start, laid out the same way (the settings file
	// as it was), right-clicks them there.
	Events d{ 60, {} };
	d.item("##main_menu", "Settings").item("##main_menu", "Interface");
	for (const char *name : { "Ab Archive", "Aged Theme" }) {
		std::smatch m;
		const std::regex at("SMOKE: item '" + std::string(name) + "' in '##main_menu' clicked at \\((\\d+),(\\d+)\\)");
		ASSERT_TRUE(std::regex_search(out, m, at)) << out;
		d.rightClick(std::stoi(m[1]), std::stoi(m[2])).key("Down").key("Return"); // the menu's "Delete Theme..."
		d.item("Delete?", "Delete").item("Delete?", "OK");
	}
	std::ofstream(dir + "/save/qv.ini", std::ios::binary | std::ios::trunc) << k_Settings;
	out = s_start(dir, d, &rc);
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out,
			{ "SMOKE: item 'Delete' in 'Delete?' clicked", "QVGUI theme loader: scanned mods/",
					"INTERFACE: delete theme 'Ab Archive' from mods/ab-archive.qvmod -> OK",
					"SMOKE: item 'OK' in 'Delete?' clicked", "SMOKE: item 'Delete' in 'Delete?' clicked",
					"QVGUI theme loader: scanned mods/",
					"INTERFACE: delete theme 'Aged Theme' from mods/aged-theme -> OK",
					"SMOKE: item 'OK' in 'Delete?' clicked" }))
			<< out;
	EXPECT_EQ(PLAT_PATH_NONE, platPathType((dir + "/mods/ab-archive.qvmod").c_str()));
	EXPECT_EQ(PLAT_PATH_NONE, platPathType((dir + "/mods/aged-theme").c_str()));
	EXPECT_EQ(PLAT_PATH_DIR, platPathType((dir + "/mods/my-theme").c_str()));
	EXPECT_EQ(PLAT_PATH_DIR, platPathType((dir + "/mods").c_str()));
}

// [SECTION] the Interface tab on the headless GUI

extern "C" void renderSettingsInterface(f32 scale);

namespace {

class InterfaceTab : public ThemeEditor {
protected:
	void tabFrame()
	{
		ImGuiIO &io = ImGui::GetIO();
		io.DisplaySize = ImVec2(1280, 720);
		io.DeltaTime = 1.0f / 60.0f;
		ImGui::NewFrame();
		ImGui::SetNextWindowPos(ImVec2(0, 0));
		ImGui::SetNextWindowSize(ImVec2(1280, 720));
		ImGui::Begin("iface", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings);
		renderSettingsInterface(1.0f);
		ImGui::End();
		qvguiThemeEditorRender(1280, 720);
		ImGui::Render();
	}
	void press(s32 button, f32 x, f32 y)
	{
		ImGui::GetIO().AddMousePosEvent(x, y);
		tabFrame();
		ImGui::GetIO().AddMouseButtonEvent(button, true);
		tabFrame();
		ImGui::GetIO().AddMouseButtonEvent(button, false);
		tabFrame();
		tabFrame();
	}
	bool pressItem(const char *window, const char *label, s32 button = 0)
	{
		QvguiRecItem it;
		if (!qvguiItemRecFind(window, label, &it)) {
			return false;
		}
		press(button, (it.x0 + it.x1) * 0.5f, (it.y0 + it.y1) * 0.5f);
		return true;
	}
	void key(ImGuiKey k)
	{
		ImGui::GetIO().AddKeyEvent(k, true);
		tabFrame();
		ImGui::GetIO().AddKeyEvent(k, false);
		tabFrame();
	}
};

} // namespace

// A custom theme's context menu asks to delete it and the confirmation removes its folder; a built-in theme
// opens no menu; "Open Color Editor..." opens the editor.
TEST_F(InterfaceTab, TheContextMenuDeletesACustomThemeAndABuiltinOpensNone)
{
	programrun::output("mkdir -p mods/aged-theme");
	std::ofstream("mods/aged-theme/theme.json") << "{\"name\":\"Aged Theme\",\"palette\":{}}";
	qvguiThemeRescanMods();
	ASSERT_GE(rowOf("mod:aged-theme"), 0);
	tabFrame();
	tabFrame();
	QvguiRecItem it;
	ASSERT_TRUE(pressItem("iface", "QV Red", 1));
	EXPECT_FALSE(qvguiItemRecFind("iface", "Delete Theme...", &it)) << "no menu for a built-in theme";

	ASSERT_TRUE(pressItem("iface", "Aged Theme", 1));
	key(ImGuiKey_DownArrow);
	key(ImGuiKey_Enter);
	ASSERT_EQ(1, qvguiInterfaceGetDeleteKind()) << "Down and Enter in the menu choose \"Delete Theme...\"";
	tabFrame();
	const u32 seq = sysLogEntryGetSequence();
	ASSERT_TRUE(pressItem("Delete?", "Delete"));
	EXPECT_EQ(1, logCount("INTERFACE: delete theme 'Aged Theme' from mods/aged-theme -> OK", seq));
	EXPECT_EQ(PLAT_PATH_NONE, platPathType("mods/aged-theme"));
	EXPECT_EQ(1, logCount("QVGUI theme loader: scanned mods/", seq)) << "the registry was rescanned";
	tabFrame();
	tabFrame();
	ASSERT_TRUE(pressItem("Delete?", "OK"));
	s32 ok = 0;
	EXPECT_STREQ("", qvguiInterfaceGetDeleteStatus(&ok));

	ASSERT_TRUE(pressItem("iface", "Open Color Editor..."));
	EXPECT_EQ(1, qvguiThemeEditorIsVisible());
}
