// The hub's Font Mod page on the headless GUI over the real mod manager and
// font list, in a base folder of its own with the mods folder inside:
//   - a name with quotes and a backslash typed into the page saves DejaVu
//     Sans byte for byte beside "font.json" and "mod.json" (exact text, and
//     read back by python3's json); the mod manager lists the id valid and
//     the font list offers it; saving again overwrites all three;
//   - the refusals in the order of the checks, each with its message and
//     nothing created: empty fields, ".ttf" alone, other extensions, files
//     that are no face (text, truncated, a bare table directory, above
//     16 MiB, missing, a folder), punctuation-only names; "TTF" accepted;
//   - folders and files that cannot be made name the path at fault, and a
//     link in place of the mod's folder is never written through;
//   - slugs and JSON escapes, long names whose id still fits the mod table;
//   - the page: Save disabled while a field is empty, Browse opening the
//     file browser on the mods folder and filling the source, the reset.
#include "modmgr_fixture.h"

#include <sys/stat.h>

#include <functional>

#include "fs.h"
#include "modmgr.h"
#include "qvgui_filebrowser.h"
#include "qvgui_fontmgr.h"
#include "qvgui_fonttool.h"
#include "system.h"

using namespace modmgrtest;

namespace {

const char kSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kBold[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

int sh(const std::string &cmd)
{
	return system(cmd.c_str());
}

std::string readAll(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool exists(const std::string &path)
{
	struct stat st;
	return lstat(path.c_str(), &st) == 0;
}

class FontModPage : public ScreenTest {
protected:
	void SetUp() override
	{
		ScreenTest::SetUp();
		ASSERT_TRUE(exists(kSans) && exists(kBold)) << "fonts-dejavu-core is missing";
		m_Base = freshDir("fontmod_page");
		m_Src = m_Base + "/src";
		m_Mods = m_Base + "/mods";
		ASSERT_EQ(0, sh("mkdir -p '" + m_Base + "/save' '" + m_Mods + "' '" + m_Src + "'"));
		writeFile(m_Mods + "/.qvmod-migration-done", "done\n");
		static std::string args[5];
		args[0] = "qv_gui_fontmod_test";
		args[1] = "--basedir";
		args[2] = m_Base;
		args[3] = "--savedir";
		args[4] = m_Base + "/save";
		static char *argv[6];
		for (int i = 0; i < 5; i++) {
			argv[i] = args[i].data();
		}
		argv[5] = nullptr;
		sysInitArgs(5, argv);
		fsInit();
		modmgrScanDirectory();
		ASSERT_NE(modmgrGetModsDir(), nullptr);
		fontToolReset();
	}
	void TearDown() override
	{
		fontToolReset();
		modmgrShutdown();
		ScreenTest::TearDown();
	}
	void form(const std::string &src, const std::string &name)
	{
		snprintf(s_FontImgPath, sizeof(s_FontImgPath), "%s", src.c_str());
		snprintf(s_FontModName, sizeof(s_FontModName), "%s", name.c_str());
	}
	bool press(const char *label) { return click(m_Page, "Host", label); }
	bool typeInto(const char *label, const std::string &text) { return type(m_Page, "Host", label, text.c_str()); }
	/* Folders and files below mods/Fonts, one per line, sorted. */
	std::string fontsTree()
	{
		return programOutput("cd '" + m_Mods + "' && find Fonts 2>/dev/null | sort");
	}
	static std::string programOutput(const std::string &cmd)
	{
		std::string out;
		FILE *p = popen(cmd.c_str(), "r");
		if (!p) {
			return out;
		}
		char buf[512];
		size_t n;
		while ((n = fread(buf, 1, sizeof(buf), p)) > 0) {
			out.append(buf, n);
		}
		pclose(p);
		return out;
	}
	std::string m_Base, m_Src, m_Mods;
	std::function<void()> m_Page = [] { renderFontTool(kW, kH, 1.0f); };
};

TEST_F(FontModPage, TypedFormSavesAByteCopyWithBothManifestsThatTheModManagerAndFontListTake)
{
	frame(m_Page);
	ASSERT_TRUE(typeInto("font_src", kSans));
	ASSERT_TRUE(typeInto("font_name", "Dave's \"Sans\" \\ 2"));
	const u32 since = sysLogEntryGetSequence();
	ASSERT_TRUE(press("Save as Font Mod"));
	EXPECT_TRUE(drawn("Saved to mods/Fonts/daves-sans--2 (restart to activate)")) << s_FontStatus;
	EXPECT_TRUE(s_FontStatusOk);
	EXPECT_EQ(guitest::logCount((std::string("MODHUB: font mod saved \xE2\x80\x94 slug=daves-sans--2 src=") + kSans).c_str(), since), 1);

	const std::string dir = m_Mods + "/Fonts/daves-sans--2";
	EXPECT_EQ(0, sh("cmp -s '" + std::string(kSans) + "' '" + dir + "/daves-sans--2.ttf'"));
	EXPECT_EQ("{\n  \"name\": \"Dave's \\\"Sans\\\" \\\\ 2\",\n  \"author\": \"Player\"\n}\n", readAll(dir + "/font.json"));
	EXPECT_EQ("{\n  \"id\": \"user.daves-sans--2.font\",\n  \"name\": \"Dave's \\\"Sans\\\" \\\\ 2\",\n"
			  "  \"version\": \"1.0.0\",\n  \"description\": \"Font mod created with the Font Mod tool.\",\n"
			  "  \"author\": \"Player\",\n  \"tags\": [\"font\", \"ui\", \"user\"],\n  \"enabled\": true\n}\n",
		readAll(dir + "/mod.json"));
	EXPECT_EQ(0, sh("python3 -c 'import json,sys; d=sys.argv[1]; f=json.load(open(d+\"/font.json\")); "
					"m=json.load(open(d+\"/mod.json\")); n=\"Dave\\x27s \\\"Sans\\\" \\\\ 2\"; "
					"assert f==dict(name=n, author=\"Player\"), f; "
					"assert m[\"id\"]==\"user.daves-sans--2.font\" and m[\"name\"]==n and m[\"enabled\"] is True "
					"and m[\"tags\"]==[\"font\",\"ui\",\"user\"], m' '"
		+ dir + "'"));
	// Only the three files: the temporary names were renamed away.
	EXPECT_EQ("Fonts\nFonts/daves-sans--2\nFonts/daves-sans--2/daves-sans--2.ttf\nFonts/daves-sans--2/font.json\n"
			  "Fonts/daves-sans--2/mod.json\n",
		fontsTree());

	// Both rescans ran: the mod manager lists it valid (not switched on by the tool) and the font list offers it.
	const modinfo *m = modmgrFindMod("user.daves-sans--2.font");
	ASSERT_NE(m, nullptr);
	EXPECT_EQ(m->valid, 1) << m->validation_error;
	bool listed = false;
	for (s32 i = 0; i < qvguiFontModGetCount(); i++) {
		if (std::string(qvguiFontModGetId(i)) == "user.daves-sans--2.font") {
			listed = true;
			EXPECT_STREQ(qvguiFontModGetName(i), "Dave's \"Sans\" \\ 2");
			EXPECT_EQ(std::string(qvguiFontModGetPath(i)).find("daves-sans--2.ttf") != std::string::npos, true);
		}
	}
	EXPECT_TRUE(listed);

	// The same name again with another face: all three files are replaced in the same folder.
	form(kBold, "Dave's \"Sans\" \\ 2");
	ASSERT_TRUE(fontToolSave());
	EXPECT_EQ(0, sh("cmp -s '" + std::string(kBold) + "' '" + dir + "/daves-sans--2.ttf'"));
	EXPECT_EQ(0, sh("python3 -c 'import json,sys; json.load(open(sys.argv[1]+\"/font.json\")); "
					"json.load(open(sys.argv[1]+\"/mod.json\"))' '"
		+ dir + "'"));
	EXPECT_EQ("Fonts\nFonts/daves-sans--2\nFonts/daves-sans--2/daves-sans--2.ttf\nFonts/daves-sans--2/font.json\n"
			  "Fonts/daves-sans--2/mod.json\n",
		fontsTree());
}

TEST_F(FontModPage, RefusalsFollowTheOrderOfTheChecksAndCreateNothing)
{
	const std::string sans = readAll(kSans);
	writeFile(m_Src + "/notes.ttf", "This is a text file, not a font.\n");
	writeFile(m_Src + "/half.ttf", sans.substr(0, sans.size() / 2));
	writeFile(m_Src + "/short.ttf", sans.substr(0, sans.size() - 1)); // the last table ends one byte early
	// A table directory inside the file, but no table FreeType needs.
	std::string bare("\x00\x01\x00\x00\x00\x01\x00\x10\x00\x00\x00\x00", 12);
	bare += std::string("xxxx\0\0\0\0\0\0\0\x1c\0\0\0\x04", 16) + "abcd";
	writeFile(m_Src + "/bare.ttf", bare);
	std::string big = sans;
	big.resize(FONTMOD_FILE_MAX + 1, '\0');
	writeFile(m_Src + "/big.ttf", big);
	writeFile(m_Src + "/face.woff", sans);
	ASSERT_EQ(0, sh("mkdir -p '" + m_Src + "/folder.ttf'"));
	const char *notFont = "Source must be a .ttf or .otf file";
	struct Case {
		std::string src, name;
		const char *status;
	} cases[] = {
		{ "", "Name", "No source file \xE2\x80\x94 pick a .ttf/.otf first" },
		{ "", "", "No source file \xE2\x80\x94 pick a .ttf/.otf first" },
		{ kSans, "", "Give the font mod a name" },
		{ ".ttf", "Name", notFont },
		{ m_Src + "/face.woff", "Name", notFont },
		{ m_Src + "/notes.ttf", "Name", notFont },
		{ m_Src + "/half.ttf", "Name", notFont },
		{ m_Src + "/short.ttf", "Name", notFont },
		{ m_Src + "/bare.ttf", "Name", notFont },
		{ m_Src + "/big.ttf", "Name", notFont },
		{ m_Src + "/missing.ttf", "Name", notFont },
		{ m_Src + "/folder.ttf", "Name", notFont },
		// The font check comes before the name's: both wrong, the font is named.
		{ m_Src + "/notes.ttf", "!!!", notFont },
		{ kSans, "!!!?#$%.", "Invalid mod name \xE2\x80\x94 use letters, digits, spaces, or dashes" },
		{ kSans, "\xC3\xA9\xC3\xA8", "Invalid mod name \xE2\x80\x94 use letters, digits, spaces, or dashes" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.src + " / " + c.name);
		form(c.src, c.name);
		s_FontStatusOk = true;
		const u32 since = sysLogEntryGetSequence();
		EXPECT_FALSE(fontToolSave());
		EXPECT_STREQ(s_FontStatus, c.status);
		EXPECT_FALSE(s_FontStatusOk);
		EXPECT_EQ(guitest::logCount((std::string("MODHUB: font mod not saved \xE2\x80\x94 ") + c.status).c_str(), since), 1);
		EXPECT_EQ("", fontsTree());
	}
	// The page shows a refusal in red beside the button.
	form(m_Src + "/half.ttf", "Name");
	frame(m_Page);
	ASSERT_TRUE(press("Save as Font Mod"));
	EXPECT_TRUE(drawn(notFont));
	// The source files are left as they were.
	EXPECT_EQ(sans.substr(0, sans.size() / 2), readAll(m_Src + "/half.ttf"));
}

TEST_F(FontModPage, ExtensionsInAnyCaseAreAcceptedAndWrittenLowerCase)
{
	ASSERT_EQ(0, sh("cp '" + std::string(kSans) + "' '" + m_Src + "/UPPER.TTF' && cp '" + kSans + "' '" + m_Src
		+ "/open.OtF'"));
	// Exactly the cap is still a font: padding after the tables.
	std::string cap = readAll(kSans);
	cap.resize(FONTMOD_FILE_MAX, '\0');
	writeFile(m_Src + "/cap.ttf", cap);
	// A typed relative path lies under the base folder, "mods/..." in the mods folder.
	ASSERT_EQ(0, sh("cp '" + std::string(kSans) + "' '" + m_Mods + "/loose.ttf'"));
	struct Case {
		std::string src, name, file;
	} cases[] = {
		{ m_Src + "/UPPER.TTF", "Upper Case", "Fonts/upper-case/upper-case.ttf" },
		{ m_Src + "/open.OtF", "Open_Type", "Fonts/open_type/open_type.otf" },
		{ m_Src + "/cap.ttf", "Cap", "Fonts/cap/cap.ttf" },
		{ "src/UPPER.TTF", "Relative", "Fonts/relative/relative.ttf" },
		{ "mods/loose.ttf", "In Mods", "Fonts/in-mods/in-mods.ttf" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.src);
		form(c.src, c.name);
		EXPECT_TRUE(fontToolSave()) << s_FontStatus;
		EXPECT_TRUE(s_FontStatusOk);
		EXPECT_TRUE(exists(m_Mods + "/" + c.file));
	}
	EXPECT_EQ(0, sh("cmp -s '" + m_Src + "/cap.ttf' '" + m_Mods + "/Fonts/cap/cap.ttf'"));
}

TEST_F(FontModPage, FoldersAndFilesThatCannotBeMadeNameThePathAndLinksAreNotWrittenThrough)
{
	const std::string outside = m_Base + "/outside";
	ASSERT_EQ(0, sh("mkdir -p '" + outside + "' '" + m_Mods + "/Fonts/dirfont/dirfont.ttf' '" + m_Mods
		+ "/Fonts/dirjson/font.json' '" + m_Mods + "/Fonts/dirmod/mod.json'"));
	ASSERT_EQ(0, symlink(outside.c_str(), (m_Mods + "/Fonts/linked").c_str()));
	writeFile(m_Mods + "/Fonts/plain", "a file where a folder goes");
	struct Case {
		const char *name, *status;
	} cases[] = {
		{ "Linked", "Could not create mods/Fonts/linked" },
		{ "Plain", "Could not create mods/Fonts/plain" },
		{ "DirFont", "Could not copy font file to mods/Fonts/dirfont/dirfont.ttf" },
		{ "DirJson", "Could not write mods/Fonts/dirjson/font.json" },
		{ "DirMod", "Could not write mods/Fonts/dirmod/mod.json" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		form(kSans, c.name);
		EXPECT_FALSE(fontToolSave());
		EXPECT_STREQ(s_FontStatus, c.status);
		EXPECT_FALSE(s_FontStatusOk);
	}
	EXPECT_EQ("", programOutput("ls -A '" + outside + "'"));
	// Files written before a failure stay: the copy and "font.json" of the mod whose "mod.json" failed.
	EXPECT_EQ(0, sh("cmp -s '" + std::string(kSans) + "' '" + m_Mods + "/Fonts/dirmod/dirmod.ttf'"));
	EXPECT_TRUE(exists(m_Mods + "/Fonts/dirmod/font.json"));

	// "mods/Fonts" itself a file.
	ASSERT_EQ(0, sh("rm -rf '" + m_Mods + "/Fonts' && touch '" + m_Mods + "/Fonts'"));
	form(kSans, "Any");
	EXPECT_FALSE(fontToolSave());
	EXPECT_STREQ(s_FontStatus, "Could not create mods/Fonts/");
}

TEST_F(FontModPage, SlugsEscapesAndLongNamesWhoseIdStillFitsTheModTable)
{
	struct Slug {
		const char *name, *slug;
	} slugs[] = {
		{ "My Frame #2", "my-frame-2" },
		{ "ABC xyz 019", "abc-xyz-019" },
		{ "  lead", "--lead" },
		{ "keep-dash_under", "keep-dash_under" },
		{ "dots.are.dropped", "dotsaredropped" },
		{ "tab\there", "tabhere" },
		{ "\xC3\xA9t\xC3\xA9", "t" },
		{ "", "" },
	};
	for (const Slug &s : slugs) {
		char out[FONTTOOL_SLUG_BYTES];
		fontToolSlug(s.name, out, sizeof(out));
		EXPECT_STREQ(out, s.slug) << s.name;
	}
	char tiny[4];
	fontToolSlug("abcdef", tiny, sizeof(tiny));
	EXPECT_STREQ(tiny, "abc");

	struct Esc {
		const char *in, *out;
	} escapes[] = {
		{ "plain", "plain" },
		{ "q\"b\\", "q\\\"b\\\\" },
		{ "\b\t\n\f\r", "\\b\\t\\n\\f\\r" },
		{ "\x01\x1f", "\\u0001\\u001f" },
		{ "\xC3\xA9", "\xC3\xA9" },
	};
	for (const Esc &e : escapes) {
		char out[384];
		fontToolJsonEscape(e.in, out, sizeof(out));
		EXPECT_STREQ(out, e.out) << e.in;
	}
	// Fewer than 8 bytes left: escaping stops before the next character.
	char small[12];
	fontToolJsonEscape("abcdefgh", small, sizeof(small));
	EXPECT_STREQ(small, "abcde");

	// 95 letters: the slug keeps 53, so the id is 63 characters and the mod manager and font list agree on it.
	const std::string name(95, 'A');
	form(kSans, name);
	ASSERT_TRUE(fontToolSave()) << s_FontStatus;
	const std::string id = "user." + std::string(53, 'a') + ".font";
	ASSERT_EQ(id.size(), 63u);
	const modinfo *m = modmgrFindMod(id.c_str());
	ASSERT_NE(m, nullptr);
	EXPECT_EQ(m->valid, 1);
	bool listed = false;
	for (s32 i = 0; i < qvguiFontModGetCount(); i++) {
		listed = listed || id == qvguiFontModGetId(i);
	}
	EXPECT_TRUE(listed);
	// A name of control characters and quotes still gives valid JSON.
	form(kSans, "Ctl\x01\x1f\"");
	ASSERT_TRUE(fontToolSave());
	EXPECT_EQ(0, sh("python3 -c 'import json,sys; assert json.load(open(sys.argv[1]))[\"name\"]==\"Ctl\\x01\\x1f\\\"\"' '"
		+ m_Mods + "/Fonts/ctl/mod.json'"));
}

TEST_F(FontModPage, SaveWaitsForBothFieldsBrowseFillsTheSourceAndResetClearsTheForm)
{
	frame(m_Page);
	EXPECT_TRUE(drawn("Font Mod \xE2\x80\x94 import a .ttf/.otf file as a font mod"));
	EXPECT_TRUE(drawn("Saves to mods/Fonts/<slug>/ \xE2\x80\x94 appears in Settings > Interface > Font."));
	EXPECT_TRUE(drawn("Font atlas is built once per session, so activation takes effect on next restart."));
	// Only a name: the disabled button saves nothing.
	ASSERT_TRUE(typeInto("font_name", "Picked"));
	ASSERT_TRUE(press("Save as Font Mod"));
	EXPECT_EQ(s_FontStatus[0], '\0');
	EXPECT_EQ("", fontsTree());

	// Browse opens on the mods folder with the font filter; the page draws only the browser meanwhile.
	ASSERT_EQ(0, sh("cp '" + std::string(kSans) + "' '" + m_Mods + "/pick.ttf'"));
	writeFile(m_Mods + "/readme.txt", "not listed");
	ASSERT_TRUE(press("Browse"));
	ASSERT_TRUE(qvguiFileBrowserIsOpen());
	char real[1024];
	ASSERT_TRUE(realpath(m_Mods.c_str(), real));
	EXPECT_EQ(std::string(qvguiFileBrowserCurrentDir()), real);
	// ".." and the one font; the text file is filtered out.
	ASSERT_EQ(qvguiFileBrowserEntryCount(), 2);
	EXPECT_STREQ(qvguiFileBrowserEntryName(0), "..");
	EXPECT_STREQ(qvguiFileBrowserEntryName(1), "pick.ttf");
	frame(m_Page);
	EXPECT_FALSE(drawn("Source font:"));
	// The font's row is the one below "..".
	QvguiRecItem up;
	ASSERT_TRUE(qvguiItemRecFind("Import Font", "fb", &up));
	ImGuiIO &io = ImGui::GetIO();
	io.AddMousePosEvent((up.x0 + up.x1) / 2.0f, (up.y0 + up.y1) / 2.0f + (up.y1 - up.y0) + ImGui::GetStyle().ItemSpacing.y);
	frame(m_Page);
	io.AddMouseButtonEvent(0, true);
	frame(m_Page);
	io.AddMouseButtonEvent(0, false);
	frame(m_Page);
	io.AddMousePosEvent(-1.0f, -1.0f);
	frame(m_Page);
	EXPECT_TRUE(drawn("Selected: pick.ttf"));
	// A second click on the selected row, soon after, confirms it.
	io.AddMousePosEvent((up.x0 + up.x1) / 2.0f, (up.y0 + up.y1) / 2.0f + (up.y1 - up.y0) + ImGui::GetStyle().ItemSpacing.y);
	for (int i = 0; i < 2; i++) {
		io.AddMouseButtonEvent(0, true);
		frame(m_Page);
		io.AddMouseButtonEvent(0, false);
		frame(m_Page);
	}
	io.AddMousePosEvent(-1.0f, -1.0f);
	frame(m_Page);
	EXPECT_FALSE(qvguiFileBrowserIsOpen());
	EXPECT_EQ(std::string(s_FontImgPath), std::string(real) + "/pick.ttf");
	frame(m_Page);
	EXPECT_TRUE(drawn("Source font:"));
	EXPECT_EQ(s_FontStatus[0], '\0'); // a choice saves nothing by itself
	ASSERT_TRUE(press("Save as Font Mod"));
	EXPECT_TRUE(drawn("Saved to mods/Fonts/picked (restart to activate)")) << s_FontStatus;

	fontToolReset();
	EXPECT_EQ(s_FontImgPath[0], '\0');
	EXPECT_EQ(s_FontModName[0], '\0');
	EXPECT_EQ(s_FontStatus[0], '\0');
	EXPECT_FALSE(s_FontStatusOk);
}

} // namespace
