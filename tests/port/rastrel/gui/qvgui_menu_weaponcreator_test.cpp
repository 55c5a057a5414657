// The weapon creator view on the headless GUI over the real catalog, mod
// manager and builder: the weapon-mesh rule and the picker's first mesh
// (tables), the import rows' path texts, the mesh picker (filter, "(none)",
// Use Mesh, Cancel, its size at four scales), the Details tab's catalog
// name and the Save button's state, the Animation Catalog clearing the
// template's animation member, each import row's browser (title, mods
// folder, filter) drawn in place of the view, and a graph file chosen in
// the real browser or handed over (asset_id forced, model loaded) or not
// readable. Drawn texts and menu sounds are recorded through the linker's
// wrapping.
#include "modmgr_fixture.h"

#include <stdio.h>

#include "assetcatalog.h"
#include "fs.h"
#include "modmgr.h"
#include "qvgui_charpreview.h"
#include "qvgui_filebrowser.h"
#include "qvgui_weaponcreator.h"
#include "qvgui_weapongraph_builder.h"
#include "qvgui_weaponsave.h"
#include "qvgui_weapontool.h"
#include "system.h"

namespace modmgrtest {
// Texts drawn so far, each with the name of the window that was current, so a check can tell the
// picker's texts from the view's.
std::vector<Drawn> g_Drawn;
// Sound ids in call order; the wrapped routine below only records them and plays nothing.
std::vector<s32> g_Sounds;
} // namespace modmgrtest

namespace {
/* Where each text of the last frame began (a combo carries no label a script could find it by). */
std::vector<std::pair<std::string, ImVec2>> g_TextAt;
} // namespace

extern "C" {
void __real__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end);
// Bears the mangled name of ImGui::TextUnformatted, because the linker wraps by symbol name. It
// records first and then draws through the real function, so the layout stays as it would be
// without the recording.
void __wrap__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end)
{
	ImGuiWindow *w = ImGui::GetCurrentWindow();
	// A null end means a terminated text; otherwise the range between the pointers is copied.
	// Without a current window the name is recorded as empty.
	modmgrtest::g_Drawn.push_back({ end ? std::string(text, end) : std::string(text), w ? w->Name : "" });
	// Must be read before the real call, which moves the cursor on to the next line.
	g_TextAt.emplace_back(modmgrtest::g_Drawn.back().text, ImGui::GetCursorScreenPos());
	__real__ZN5ImGui15TextUnformattedEPKcS1_(text, end);
}

void __real_qvguiPlaySound(s32 soundId);
void __wrap_qvguiPlaySound(s32 soundId)
{
	modmgrtest::g_Sounds.push_back(soundId);
}
}

using namespace modmgrtest;

namespace {

// Registers a model with the folder the weapon-mesh rule looks at. Gives null when the catalog
// refuses the entry; the folder is cut to the size of its field.
asset_entry *model(const char *id, const char *dirpath = "")
{
	asset_entry *e = assetCatalogRegister(id, ASSET_MODEL);
	if (e) {
		snprintf(e->dirpath, sizeof(e->dirpath), "%s", dirpath);
	}
	return e;
}

TEST(WeaponCreatorMeshRule, IdsAndSourceFolders)
{
	// What counts is the part after the first colon, or the whole id without one. It needs a _hi
	// or _lo ending with something before it, or "weapon" inside, in lower case. So "base:_hi" and
	// "base:gun_HI" fail, and "weapon:gun" fails because the word stands before the colon.
	struct { const char *id; bool scoped; } ids[] = {
		{ "base:gun_hi", true }, { "base:hi", false }, { "base:_hi", false }, { "base:x_hi", true },
		{ "base:gun_lo", true }, { "base:gun_mid", false }, { "mod:my_weapon", true }, { "weapon_pistol", true },
		{ "weapon:gun", false }, { "gun_hi", true }, { "a:b:c_hi", true }, { "base:gun_HI", false },
		{ "base:Weapon", false }, { "", false }, { nullptr, false },
	};
	for (const auto &c : ids) {
		EXPECT_EQ(c.scoped, weaponMeshIdLooksWeaponScoped(c.id)) << (c.id ? c.id : "(null)");
	}

	assetCatalogInit();
	// The ids from t:hi1 on say nothing about weapons, so the folder decides. It must be a whole
	// path part, "weapons" or "Weapons", with a slash or backslash on both sides: "weaponsmith",
	// "WEAPONS" and a path that merely starts with "weapons/" are refused.
	struct { const char *id, *dir; bool weapon; } entries[] = {
		{ "base:gun_hi", "", true },
		{ "base:hi", "", false },
		{ "t:hi1", "C:\\Game\\Weapons\\hi.qvmesh", true },
		{ "t:hi2", "/data/weapons/hi.qvmesh", true },
		{ "t:hi3", "/data/Weapons/hi.qvmesh", true },
		{ "t:hi4", "C:\\game\\weapons\\hi.qvmesh", true },
		{ "t:hi5", "/data/WEAPONS/hi.qvmesh", false },
		{ "t:hi6", "/data/weaponsmith/hi.qvmesh", false },
		{ "t:hi7", "weapons/hi.qvmesh", false },
	};
	for (const auto &c : entries) {
		const asset_entry *e = model(c.id, c.dir);
		ASSERT_NE(nullptr, e) << c.id;
		EXPECT_EQ(c.weapon, weaponMeshEntryIsWeaponMesh(e)) << c.id << " " << c.dir;
	}
	// Only models are weapon meshes, whatever their id or folder.
	asset_entry *tex = assetCatalogRegister("base:weapon_tex_hi", ASSET_TEXTURE);
	// This texture has both a fitting id and a fitting folder, so only its type can be what rules
	// it out.
	ASSERT_NE(nullptr, tex);
	snprintf(tex->dirpath, sizeof(tex->dirpath), "/data/weapons/t.png");
	EXPECT_FALSE(weaponMeshEntryIsWeaponMesh(tex));
	EXPECT_FALSE(weaponMeshEntryIsWeaponMesh(nullptr));
	// Leaves an empty catalog behind, as the entries are global and the next test starts by
	// expecting none.
	assetCatalogInit();
}

// The flag says whether other models are accepted too. Without it only a weapon mesh will do, and
// null is returned when there is none, even if the catalog has models.
TEST(WeaponCreatorMeshRule, FirstMeshForThePickerInSlotOrder)
{
	assetCatalogInit();
	EXPECT_EQ(nullptr, weaponFindFirstMeshForPicker(true));
	EXPECT_EQ(nullptr, weaponFindFirstMeshForPicker(false));
	assetCatalogRegister("base:gun_hi_tex", ASSET_TEXTURE);
	model("base:body");
	// The texture's name contains _hi and the body is a model, but neither is a weapon mesh.
	EXPECT_EQ(nullptr, weaponFindFirstMeshForPicker(false));
	const asset_entry *any = weaponFindFirstMeshForPicker(true);
	ASSERT_NE(nullptr, any);
	EXPECT_STREQ("base:body", any->id);
	model("base:crate_hi");
	model("base:rifle_hi");
	const asset_entry *weapon = weaponFindFirstMeshForPicker(false);
	ASSERT_NE(nullptr, weapon);
	EXPECT_STREQ("base:crate_hi", weapon->id);
	// The body was registered first and stays the first answer once non-weapon models are allowed,
	// though weapon meshes have come in since.
	EXPECT_STREQ("base:body", weaponFindFirstMeshForPicker(true)->id);
	assetCatalogInit();
}

// Compares addresses, not contents: the function returns the row's own buffer for writing, so two
// targets sharing one would overwrite each other's path.
TEST(WeaponCreatorImportRows, EachTargetHasItsOwnPath)
{
	struct { s32 target; char *path; } rows[] = {
		{ WEAPON_IMPORT_MODEL, s_WeaponImportModelPath }, { WEAPON_IMPORT_TEXTURE, s_WeaponImportTexturePath },
		{ WEAPON_IMPORT_ANIMATION, s_WeaponImportAnimationPath }, { WEAPON_IMPORT_AUDIO, s_WeaponImportAudioPath },
		{ WEAPON_IMPORT_PROJECTILE, s_WeaponImportProjectilePath }, { WEAPON_IMPORT_ENTITY, s_WeaponImportEntityPath },
		{ WEAPON_IMPORT_GRAPH, s_WeaponImportGraphPath },
	};
	for (const auto &r : rows) {
		EXPECT_EQ(r.path, weaponImportPathMutableForTarget(r.target)) << r.target;
	}
	// Targets outside the rows give null: none, 8 as the first number past the graph row's 7, a
	// negative and a far too large one. A caller must not write through the result unchecked.
	for (s32 bad : { (s32)WEAPON_IMPORT_NONE, 8, -1, 1000 }) {
		EXPECT_EQ(nullptr, weaponImportPathMutableForTarget(bad)) << bad;
	}
}

// The view's state lives in globals, so startTemplate sets a known starting point and TearDown
// closes what a test left open. Tests draw the page a few frames at a time and act on the items
// and texts those frames recorded.
class WeaponCreatorView : public ScreenTest {
protected:
	void SetUp() override
	{
		ScreenTest::SetUp();
		m_Base = freshDir("weaponcreator_view");
		// Static, like the pointer array below, so that the pointers given to sysInitArgs stay
		// valid after SetUp has returned.
		static std::string args[5];
		args[0] = "qv_weaponcreator_view_test";
		args[1] = "--basedir";
		args[2] = m_Base;
		args[3] = "--savedir";
		args[4] = m_Base + "/save";
		static char *argv[6];
		for (int i = 0; i < 5; i++) {
			argv[i] = args[i].data();
		}
		// Closes the array with a null pointer, the form in which main receives its arguments.
		argv[5] = nullptr;
		// The save and mods folders are created before fsInit and the mod scan, which come after
		// the arguments naming the base and save directories.
		ASSERT_EQ(0, system(("mkdir -p '" + m_Base + "/save' '" + m_Base + "/mods'").c_str()));
		sysInitArgs(5, argv);
		fsInit();
		assetCatalogInit();
		modmgrScanDirectory();
		qvguiFileBrowserClose();
		startTemplate();
	}
	void TearDown() override
	{
		// The browser, the save modal and the picker are not owned by the fixture object; left
		// open, they would be drawn in the next test's first frame.
		qvguiFileBrowserClose();
		weaponSaveCloseModal();
		s_WeaponTemplateMenuOpen = false;
		s_WeaponMeshPickerOpen = false;
		s_WeaponEditActive = false;
		assetCatalogInit();
		ScreenTest::TearDown();
	}
	/* What a template start leaves, without an archive to read. */
	void startTemplate(void)
	{
		s_WeaponEditActive = true;
		s_WeaponTemplateMenuOpen = true;
		s_WeaponMeshPickerOpen = false;
		s_WeaponMeshPickerShowNonWeapon = false;
		s_WeaponMeshPickerSelected[0] = '\0';
		s_WeaponImportTarget = WEAPON_IMPORT_NONE;
		snprintf(s_WeaponEditTemplateId, sizeof(s_WeaponEditTemplateId), "base:raduvu2");
		// Only the path is filled in and no such archive is created, so tests that use it can rely
		// on its being non-empty and no more.
		snprintf(s_WeaponEditTemplateArchive, sizeof(s_WeaponEditTemplateArchive), "%s/raduvu2.qvweapon",
			m_Base.c_str());
		// The template's own model member. Taking a mesh from the catalog, or choosing none,
		// empties it, so a text still here shows that no choice was made.
		snprintf(s_WeaponEditTemplateModelFile, sizeof(s_WeaponEditTemplateModelFile), "models/held_hi.qvmesh");
		snprintf(s_WeaponEditTemplateAnimationFile, sizeof(s_WeaponEditTemplateAnimationFile), "anims/fire.qvanim");
		snprintf(s_WeaponEditModelRef, sizeof(s_WeaponEditModelRef), "base:raduvu2_hi");
		s_WeaponEditAnimationRef[0] = '\0';
		// Starts at 1 because target 0 has no buffer: the lookup returns null there, and its
		// result is written to directly.
		for (s32 t = 1; t <= WEAPON_IMPORT_ROW_COUNT; t++) {
			weaponImportPathMutableForTarget(t)[0] = '\0';
		}
		weaponEditSetDisplayName("Raduvu 2 Custom");
		weaponEditSetCatalogId("mod:weapon_raduvu_2_custom");
		// Writes a graph for the creator's id straight into the builder's text buffer. This
		// changes the text; the node model stays empty, as the graph tests check.
		weaponDefaultGraph("mod:weapon_raduvu_2_custom", weaponGraphBuilderText(), WEAPON_EDIT_GRAPH_SIZE);
	}
	// Draws one frame of the view with the picker over it. It is static so that it can be passed
	// as a plain function to frames and click.
	static void page(void)
	{
		weaponRenderTemplateEditor(1.0f);
		weaponRenderMeshPickerPopup(1.0f);
	}
	void show(int n = 2)
	{
		frames(page, n);
	}
	bool press(const char *window, const char *label)
	{
		return click(page, window, label);
	}
	// Draws first, so that the tab has been recorded and the click can find it by its label.
	bool tab(const char *label)
	{
		show();
		return press("Host", label);
	}
	/* Clicks (twice: a double click) at x, y. */
	void clickAt(float x, float y, int times = 1)
	{
		ImGuiIO &io = ImGui::GetIO();
		io.AddMousePosEvent(x, y);
		show(1);
		for (int i = 0; i < times; i++) {
			io.AddMouseButtonEvent(0, true);
			show(1);
			io.AddMouseButtonEvent(0, false);
			show(1);
		}
		// Moves the pointer off the display so that nothing stays hovered in the frames that
		// follow.
		io.AddMousePosEvent(-1.0f, -1.0f);
		show(2);
	}
	/* Opens the combo drawn under the text label, as a mouse would. */
	bool openCombo(const char *label)
	{
		// Old positions are dropped and one frame drawn, so the label is found where the present
		// layout puts it.
		g_TextAt.clear();
		show(1);
		for (const auto &t : g_TextAt) {
			if (t.first == label) {
				const ImGuiStyle &st = ImGui::GetStyle();
				QvguiRecItem it = {};
				// Aims 60 pixels in from the label's left edge, well inside the combo.
				it.x0 = it.x1 = t.second.x + 60.0f;
				// From the top of the label one text line and one item spacing lead to the combo's
				// upper edge, and half a frame height more to its middle. With a line of 13, a
				// spacing of 4 and a frame of 19 that is 13 + 4 + 9.5 = 26.5 pixels down.
				it.y0 = it.y1 = t.second.y + ImGui::GetTextLineHeight() + st.ItemSpacing.y + ImGui::GetFrameHeight() * 0.5f;
				ImGuiIO &io = ImGui::GetIO();
				io.AddMousePosEvent(it.x0, it.y0);
				show(1);
				io.AddMouseButtonEvent(0, true);
				show(1);
				io.AddMouseButtonEvent(0, false);
				// Two frames after the release let the popup appear and record its entries. The
				// pointer stays where it is, unlike after clickAt.
				show(2);
				return true;
			}
		}
		return false;
	}
	std::string m_Base;
};

TEST_F(WeaponCreatorView, WithoutATemplateOnlyTheHintIsShown)
{
	// The menu is still open here; it is only the missing template that reduces the view to its
	// hint and the way back.
	s_WeaponEditActive = false;
	show();
	EXPECT_TRUE(drawn("Weapon Mod Creation"));
	EXPECT_TRUE(drawn("Use the selected weapon as a template to start a new weapon mod."));
	EXPECT_FALSE(has("Host", "Details"));
	EXPECT_FALSE(has("Host", "Save Weapon Mod"));
	EXPECT_TRUE(press("Host", "Back to Weapons"));
	EXPECT_FALSE(s_WeaponTemplateMenuOpen);
}

TEST_F(WeaponCreatorView, DetailsShowTheCatalogNameOfTheDisplayNameAndSaveNeedsOne)
{
	show();
	EXPECT_TRUE(drawn("Template: base:raduvu2"));
	EXPECT_TRUE(drawn("Save Weapon Mod opens mod options before writing."));
	ASSERT_TRUE(tab("Details"));
	EXPECT_TRUE(drawn("Default Catalog Name: mod:weapon_raduvu_2_custom"));
	// Letters become lower case, other characters underscores, and underscores at the ends are
	// dropped. "Raduvu 2" gives raduvu_2 behind the weapon_ prefix. In "Weapon: Laser" colon and
	// blank each leave an underscore and the word weapon is not repeated. "!!!" leaves nothing, so
	// there is no name to show.
	struct { const char *name, *shown; } names[] = {
		{ "Raduvu 2", "Default Catalog Name: mod:weapon_raduvu_2" },
		{ "Weapon: Laser", "Default Catalog Name: mod:weapon__laser" },
		{ "__x__", "Default Catalog Name: mod:weapon_x" },
		{ "!!!", "Default Catalog Name: (enter a valid display name)" },
	};
	for (const auto &c : names) {
		ASSERT_TRUE(type(page, "Host", "Display Name", c.name)) << c.name;
		show();
		EXPECT_STREQ(c.name, weaponEditDisplayName());
		EXPECT_TRUE(drawn(c.shown)) << c.name;
		// The save derives the final id: editing the name leaves the creator's catalog id.
		EXPECT_STREQ("mod:weapon_raduvu_2_custom", weaponEditCatalogId());
	}
	ASSERT_TRUE(press("Host", "Dual wieldable"));
	EXPECT_TRUE(s_WeaponEditDualWieldable);

	// An empty display name keeps the save closed; a name opens its modal.
	weaponEditSetDisplayName("");
	show();
	// The button is found and clicked even while saving is closed; what must not happen is the
	// modal opening.
	ASSERT_TRUE(press("Host", "Save Weapon Mod"));
	EXPECT_FALSE(weaponSaveModalIsOpen());
	weaponEditSetDisplayName("Raduvu 2");
	// The second condition by itself: the name is valid now, but without a template archive the
	// save stays closed.
	s_WeaponEditTemplateArchive[0] = '\0';
	show();
	ASSERT_TRUE(press("Host", "Save Weapon Mod"));
	EXPECT_FALSE(weaponSaveModalIsOpen());
	// Restores the archive path and a valid name, after which the same button does open the modal.
	startTemplate();
	show();
	ASSERT_TRUE(press("Host", "Save Weapon Mod"));
	EXPECT_TRUE(weaponSaveModalIsOpen());
}

TEST_F(WeaponCreatorView, MeshPickerFiltersChoosesAndClears)
{
	// Neither id ends in _hi or _lo or speaks of a weapon, and the folders are empty, so both are
	// listed only with the non-weapon box ticked.
	model("base:body");
	model("base:crate");
	s_WeaponEditModelRef[0] = '\0';
	ASSERT_TRUE(tab("Assets"));
	EXPECT_TRUE(drawn("Weapon Mesh"));
	EXPECT_TRUE(drawn("(none)"));

	// No weapon mesh and an empty reference: the picker starts on nothing and says why the list is empty.
	ASSERT_TRUE(press("Host", "Select Mesh"));
	EXPECT_TRUE(s_WeaponMeshPickerOpen);
	EXPECT_STREQ("", s_WeaponMeshPickerSelected);
	// The label carries two blanks before its "(non-weapon)" mark below; the recorded item is
	// searched by that whole text.
	show();
	EXPECT_TRUE(has("Select Weapon Mesh", "(none)"));
	EXPECT_TRUE(drawn("No catalog meshes match the current filter."));
	EXPECT_TRUE(drawn("No mesh selected."));
	EXPECT_FALSE(has("Select Weapon Mesh", "base:body  (non-weapon)"));

	ASSERT_TRUE(press("Select Weapon Mesh", "Show non-weapon meshes"));
	EXPECT_TRUE(s_WeaponMeshPickerShowNonWeapon);
	EXPECT_FALSE(drawn("No catalog meshes match the current filter."));
	ASSERT_TRUE(press("Select Weapon Mesh", "base:crate  (non-weapon)"));
	// A click on a row changes the picker's own selection only. The weapon's reference stays as it
	// was until Use Mesh.
	EXPECT_STREQ("base:crate", s_WeaponMeshPickerSelected);
	EXPECT_TRUE(drawn("base:crate"));
	// Cancel leaves the reference and the template's model member alone.
	ASSERT_TRUE(press("Select Weapon Mesh", "Cancel"));
	EXPECT_FALSE(s_WeaponMeshPickerOpen);
	EXPECT_STREQ("", s_WeaponEditModelRef);
	EXPECT_STREQ("models/held_hi.qvmesh", s_WeaponEditTemplateModelFile);

	// A weapon mesh: listed without the filter, the picker's first choice, and Use Mesh takes it.
	model("base:gun_hi");
	// With the box still ticked, the first choice could be base:body, which was registered earlier
	// than the gun.
	s_WeaponMeshPickerShowNonWeapon = false;
	ASSERT_TRUE(press("Host", "Select Mesh"));
	EXPECT_STREQ("base:gun_hi", s_WeaponMeshPickerSelected);
	show();
	EXPECT_TRUE(has("Select Weapon Mesh", "base:gun_hi"));
	EXPECT_FALSE(has("Select Weapon Mesh", "base:body  (non-weapon)"));
	ASSERT_TRUE(press("Select Weapon Mesh", "Use Mesh"));
	EXPECT_FALSE(s_WeaponMeshPickerOpen);
	EXPECT_STREQ("base:gun_hi", s_WeaponEditModelRef);
	// A mesh from the catalog replaces the template's, so the member inside the archive is no
	// longer named.
	EXPECT_STREQ("", s_WeaponEditTemplateModelFile);

	// Reopened on the reference; "(none)" and Use Mesh empty it.
	snprintf(s_WeaponEditTemplateModelFile, sizeof(s_WeaponEditTemplateModelFile), "models/held_hi.qvmesh");
	show();
	ASSERT_TRUE(press("Host", "Select Mesh"));
	EXPECT_STREQ("base:gun_hi", s_WeaponMeshPickerSelected);
	show();
	ASSERT_TRUE(press("Select Weapon Mesh", "(none)"));
	EXPECT_STREQ("", s_WeaponMeshPickerSelected);
	ASSERT_TRUE(press("Select Weapon Mesh", "Use Mesh"));
	EXPECT_STREQ("", s_WeaponEditModelRef);
	EXPECT_STREQ("", s_WeaponEditTemplateModelFile);

	// The hub's Back clears the request: the open picker closes with it.
	ASSERT_TRUE(press("Host", "Select Mesh"));
	EXPECT_TRUE(s_WeaponMeshPickerOpen);
	EXPECT_TRUE(has("Select Weapon Mesh", "Use Mesh"));
	// Clearing the flag is all that is done from outside; the next frames must take the popup down
	// by themselves.
	s_WeaponMeshPickerOpen = false;
	show();
	EXPECT_FALSE(has("Select Weapon Mesh", "Use Mesh"));
	ASSERT_TRUE(press("Host", "Back to Weapons"));
	EXPECT_FALSE(s_WeaponTemplateMenuOpen);
	EXPECT_FALSE(s_WeaponMeshPickerOpen);
}

// The draw function takes no argument, so the scale reaches pickerAtScale through this variable.
float g_PickerScale = 1.0f;

void pickerAtScale(void)
{
	weaponRenderMeshPickerPopup(g_PickerScale);
}

TEST_F(WeaponCreatorView, MeshPickerSizeFollowsTheScaleWithinTheScreen)
{
	model("base:gun_hi");
	// The display is 1280 x 960: at most 80 x scale less, never below the scaled minimum.
	struct { float scale, w, h; } sizes[] = {
		{ 1.0f, 900.0f, 560.0f }, { 0.5f, 450.0f, 280.0f }, { 1.5f, 1160.0f, 840.0f }, { 2.0f, 1240.0f, 840.0f },
	};
	for (const auto &c : sizes) {
		g_PickerScale = c.scale;
		// Opened anew for each scale, after the previous round has closed the picker, so each size
		// is worked out from a fresh opening.
		weaponOpenMeshPicker();
		frames(pickerAtScale, 3);
		ImGuiWindow *w = ImGui::FindWindowByName("Select Weapon Mesh");
		ASSERT_NE(nullptr, w) << c.scale;
		EXPECT_FLOAT_EQ(c.w, w->Size.x) << c.scale;
		EXPECT_FLOAT_EQ(c.h, w->Size.y) << c.scale;
		// The square preview keeps between 120 and 420 (scaled) and inside the preview child.
		const QvguiCharPreviewProbe p = qvguiCharPreviewProbe();
		// The probe reports the image alone; four more pixels make up the side of the square it
		// stands in.
		const float side = p.imageW + 4.0f;
		EXPECT_GE(side, 120.0f * c.scale - 0.5f) << c.scale;
		EXPECT_LE(side, 420.0f * c.scale + 0.5f) << c.scale;
		// The preview lies in the right part of the window: its left edge is beyond 44 percent of
		// the width, and its right edge stays inside the window.
		EXPECT_GT(p.imageX, w->Pos.x + 0.44f * w->Size.x) << c.scale;
		EXPECT_LT(p.imageX + p.imageW, w->Pos.x + w->Size.x) << c.scale;
		s_WeaponMeshPickerOpen = false;
		frames(pickerAtScale, 2);
		EXPECT_FALSE(has("Select Weapon Mesh", "Use Mesh")) << c.scale;
	}
}

TEST_F(WeaponCreatorView, AnimationCatalogClearsTheTemplateMemberOnlyOnAChange)
{
	assetCatalogRegister("base:anim_a", ASSET_ANIMATION);
	assetCatalogRegister("base:anim_b", ASSET_ANIMATION);
	assetCatalogRegister("base:tex_a", ASSET_TEXTURE);
	snprintf(s_WeaponEditAnimationRef, sizeof(s_WeaponEditAnimationRef), "base:anim_a");
	ASSERT_TRUE(tab("Assets"));
	for (const char *label : { "Texture Catalog", "Animation Catalog", "Audio Catalog", "Projectile Catalog",
			 "Entity Catalog", "Import Model", "Import Texture", "Import Animation", "Import Audio",
			 "Import Projectile", "Import Entity", "Import Graph JSON" }) {
		EXPECT_TRUE(drawn(label)) << label;
	}
	// The current reference again changes nothing.
	ASSERT_TRUE(openCombo("Animation Catalog"));
	// ImGui names the popup of a combo opened at the first level "##Combo_00", whichever combo it
	// belongs to, so the entries are found there and not in the Host window.
	ASSERT_TRUE(press("##Combo_00", "base:anim_a"));
	EXPECT_STREQ("base:anim_a", s_WeaponEditAnimationRef);
	// Picking the entry that is already set must not count as a change, or the template's own
	// animation would be lost by a mere look into the list.
	EXPECT_STREQ("anims/fire.qvanim", s_WeaponEditTemplateAnimationFile);
	ASSERT_TRUE(openCombo("Animation Catalog"));
	// The list offers only assets of its own type; the texture is registered but does not appear
	// among the animations.
	EXPECT_FALSE(has("##Combo_00", "base:tex_a"));
	ASSERT_TRUE(press("##Combo_00", "base:anim_b"));
	EXPECT_STREQ("base:anim_b", s_WeaponEditAnimationRef);
	EXPECT_STREQ("", s_WeaponEditTemplateAnimationFile);
	// "(none)" clears a reference; a texture pick leaves the animation member.
	snprintf(s_WeaponEditTemplateAnimationFile, sizeof(s_WeaponEditTemplateAnimationFile), "anims/fire.qvanim");
	ASSERT_TRUE(openCombo("Texture Catalog"));
	ASSERT_TRUE(press("##Combo_00", "base:tex_a"));
	EXPECT_STREQ("base:tex_a", s_WeaponEditTextureRef);
	ASSERT_TRUE(openCombo("Texture Catalog"));
	ASSERT_TRUE(press("##Combo_00", "(none)"));
	EXPECT_STREQ("", s_WeaponEditTextureRef);
	EXPECT_STREQ("anims/fire.qvanim", s_WeaponEditTemplateAnimationFile);
}

TEST_F(WeaponCreatorView, BrowseOpensTheRowsBrowserInPlaceOfTheView)
{
	writeFile(m_Base + "/mods/gun.obj", "v 0 0 0\n");
	ASSERT_TRUE(tab("Assets"));
	// Fills another row first, which lets the check further down see that a chosen file goes to
	// the pending row and to no other.
	ASSERT_TRUE(type(page, "Host", "weapon_import_2", "textures/skin.png"));
	EXPECT_STREQ("textures/skin.png", s_WeaponImportTexturePath);
	QvguiRecItem browse;
	ASSERT_TRUE(qvguiItemRecFind("Host", "Browse", &browse));
	// The rows' buttons share this label, and a press by label reaches the model row's. The tests
	// for other rows click by position instead.
	ASSERT_TRUE(press("Host", "Browse"));
	EXPECT_EQ(WEAPON_IMPORT_MODEL, s_WeaponImportTarget);
	EXPECT_TRUE(qvguiFileBrowserIsOpen());
	// Matching looks at the name's ending, so it can be asked about files that do not exist; only
	// gun.obj was written.
	EXPECT_EQ(1, qvguiFileBrowserMatches("gun.obj"));
	EXPECT_EQ(1, qvguiFileBrowserMatches("gun.glb"));
	EXPECT_EQ(0, qvguiFileBrowserMatches("gun.png"));
	show();
	EXPECT_FALSE(drawn("Weapon Mod Creation"));
	EXPECT_TRUE(has("Import Model", "fb"));

	// The reported file lands in the pending row only.
	weaponImportTakeChosenFile("/models/gun.obj");
	EXPECT_STREQ("/models/gun.obj", s_WeaponImportModelPath);
	EXPECT_STREQ("textures/skin.png", s_WeaponImportTexturePath);
	EXPECT_EQ(WEAPON_IMPORT_NONE, s_WeaponImportTarget);
	EXPECT_FALSE(qvguiFileBrowserIsOpen());
	show();
	EXPECT_TRUE(drawn("Weapon Mod Creation"));
}

TEST_F(WeaponCreatorView, EachImportRowBrowsesWithItsLabelAndFilter)
{
	struct { s32 target; const char *label, *takes, *refuses; } rows[] = {
		{ WEAPON_IMPORT_MODEL, "Import Model", "gun.gltf", "gun.qvanim" },
		{ WEAPON_IMPORT_TEXTURE, "Import Texture", "skin.tga", "skin.obj" },
		{ WEAPON_IMPORT_ANIMATION, "Import Animation", "fire.qvanim", "fire.json" },
		{ WEAPON_IMPORT_AUDIO, "Import Audio", "shot.ogg", "shot.png" },
		{ WEAPON_IMPORT_PROJECTILE, "Import Projectile", "dart.qvprojectile", "dart.qventity" },
		{ WEAPON_IMPORT_ENTITY, "Import Entity", "mine.qventity", "mine.qvprojectile" },
		{ WEAPON_IMPORT_GRAPH, "Import Graph JSON", "graph.json", "graph.ini" },
	};
	ASSERT_TRUE(tab("Assets"));
	for (const auto &r : rows) {
		char field[32];
		// The path fields are named by target number, so the animation row's is weapon_import_3 if
		// its target is 3; the graph row's is weapon_import_7.
		snprintf(field, sizeof(field), "weapon_import_%d", r.target);
		QvguiRecItem path;
		ASSERT_TRUE(qvguiItemRecFind("Host", field, &path)) << field;
		// The Browse button starts one item spacing right of the field, and 43 pixels more land
		// inside it. The height is the middle of the field.
		clickAt(path.x1 + ImGui::GetStyle().ItemSpacing.x + 43.0f, (path.y0 + path.y1) * 0.5f);
		EXPECT_EQ(r.target, s_WeaponImportTarget) << r.label;
		ASSERT_TRUE(qvguiFileBrowserIsOpen()) << r.label;
		EXPECT_STREQ(modmgrGetModsDir(), qvguiFileBrowserCurrentDir()) << r.label;
		EXPECT_EQ(1, qvguiFileBrowserMatches(r.takes)) << r.label;
		EXPECT_EQ(0, qvguiFileBrowserMatches(r.refuses)) << r.label;
		show();
		EXPECT_TRUE(has(r.label, "fb")) << r.label;
		// Cancelled: the view comes back; the row stays pending until a file is chosen.
		qvguiFileBrowserClose();
		show();
		EXPECT_TRUE(drawn("Weapon Mod Creation")) << r.label;
		// Closing the browser does not clear the target. The next row's click has to replace it,
		// which the check at the top of the loop confirms.
		EXPECT_EQ(r.target, s_WeaponImportTarget) << r.label;
	}
}

TEST_F(WeaponCreatorView, TheGraphRowsBrowserHandsItsFileToTheGraph)
{
	ASSERT_NE(nullptr, modmgrGetModsDir());
	weaponGraphBuilderSeedSingleShot();
	// The saved graph gets a foreign id, so that finding the creator's own id after the import
	// shows that it was rewritten.
	weaponReplaceJsonStringField(weaponGraphBuilderText(), WEAPON_EDIT_GRAPH_SIZE, "asset_id", "mod:other");
	writeFile(std::string(modmgrGetModsDir()) + "/graph.json", weaponGraphBuilderText());
	writeFile(std::string(modmgrGetModsDir()) + "/notes.txt", "not a graph\n");
	// The file has been written from the builder's buffer by now. Clearing it and putting the
	// default graph in makes sure that nodes found later come from the file.
	weaponGraphBuilderClear();
	weaponDefaultGraph("mod:weapon_raduvu_2_custom", weaponGraphBuilderText(), WEAPON_EDIT_GRAPH_SIZE);

	// The graph row's Browse stands right of its path field.
	ASSERT_TRUE(tab("Assets"));
	QvguiRecItem path;
	ASSERT_TRUE(qvguiItemRecFind("Host", "weapon_import_7", &path));
	clickAt(path.x1 + ImGui::GetStyle().ItemSpacing.x + 43.0f, (path.y0 + path.y1) * 0.5f);
	EXPECT_EQ(WEAPON_IMPORT_GRAPH, s_WeaponImportTarget);
	ASSERT_TRUE(qvguiFileBrowserIsOpen());
	// The mods folder: its parent, then the one ".json" file; the text file is filtered out.
	ASSERT_EQ(2, qvguiFileBrowserEntryCount());
	EXPECT_STREQ("graph.json", qvguiFileBrowserEntryName(1));
	show();
	EXPECT_FALSE(drawn("Weapon Mod Creation"));
	QvguiRecItem first;
	ASSERT_TRUE(qvguiItemRecFind("Import Graph JSON", "fb", &first));
	// The first entry is the parent folder, so the graph file is one text line with its spacing
	// further down. Two clicks choose it.
	clickAt((first.x0 + first.x1) * 0.5f, (first.y0 + first.y1) * 0.5f + ImGui::GetTextLineHeightWithSpacing(), 2);

	EXPECT_FALSE(qvguiFileBrowserIsOpen());
	EXPECT_EQ(WEAPON_IMPORT_NONE, s_WeaponImportTarget);
	EXPECT_NE(nullptr, strstr(s_WeaponImportGraphPath, "graph.json")) << s_WeaponImportGraphPath;
	EXPECT_STREQ("Imported behavior graph JSON", weaponStatusText());
	EXPECT_NE(std::string::npos, std::string(weaponGraphBuilderText()).find("\"mod:weapon_raduvu_2_custom\""));
	// The default graph has no nodes, so a count above 0 means that the model was loaded from the
	// file along with the text.
	EXPECT_GT(weaponGraphBuilderModel()->node_count, 0);
	EXPECT_TRUE(drawn("Weapon Mod Creation"));
}

TEST_F(WeaponCreatorView, GraphRowImportsAGraphFileOrReportsItUnreadable)
{
	// A graph saved for another weapon, with a seed's modules.
	weaponGraphBuilderSeedSingleShot();
	weaponReplaceJsonStringField(weaponGraphBuilderText(), WEAPON_EDIT_GRAPH_SIZE, "asset_id", "mod:other");
	// A copy, because the builder's buffer is cleared and overwritten before the text is needed
	// again.
	const std::string saved = weaponGraphBuilderText();
	ASSERT_NE(std::string::npos, saved.find("\"mod:other\"")) << saved;
	const s32 nodes = weaponGraphBuilderModel()->node_count;
	ASSERT_GT(nodes, 0);
	const std::string file = m_Base + "/graph.json";
	writeFile(file, saved);
	weaponGraphBuilderClear();
	weaponDefaultGraph("mod:weapon_raduvu_2_custom", weaponGraphBuilderText(), WEAPON_EDIT_GRAPH_SIZE);
	// The starting point for the comparison with nodes further down: without an import the model
	// has none.
	ASSERT_EQ(0, weaponGraphBuilderModel()->node_count);

	s_WeaponImportTarget = WEAPON_IMPORT_GRAPH;
	weaponImportTakeChosenFile(file.c_str());
	EXPECT_STREQ(file.c_str(), s_WeaponImportGraphPath);
	EXPECT_EQ(WEAPON_IMPORT_NONE, s_WeaponImportTarget);
	const std::string graph = weaponGraphBuilderText();
	EXPECT_EQ(std::string::npos, graph.find("\"mod:other\"")) << graph;
	EXPECT_NE(std::string::npos, graph.find("\"mod:weapon_raduvu_2_custom\"")) << graph;
	EXPECT_EQ(nodes, weaponGraphBuilderModel()->node_count);
	EXPECT_STREQ("Imported behavior graph JSON", weaponStatusText());
	EXPECT_TRUE(weaponStatusOk());

	// A path that does not exist, a directory and an empty path. In each case the graph text is
	// left empty, so an earlier graph does not survive a failed import.
	for (const std::string &bad : { m_Base + "/missing.json", m_Base, std::string("") }) {
		// Needed in each round, since taking a file, readable or not, sets the target back to
		// none.
		s_WeaponImportTarget = WEAPON_IMPORT_GRAPH;
		weaponImportTakeChosenFile(bad.c_str());
		EXPECT_STREQ("", weaponGraphBuilderText()) << bad;
		EXPECT_STREQ("Could not read graph JSON file", weaponStatusText()) << bad;
		EXPECT_FALSE(weaponStatusOk());
		EXPECT_EQ(WEAPON_IMPORT_NONE, s_WeaponImportTarget);
	}

	// A file past the graph text's size is read to 8191 bytes.
	writeFile(file, std::string(9000, ' '));
	s_WeaponImportTarget = WEAPON_IMPORT_GRAPH;
	weaponImportTakeChosenFile(file.c_str());
	// 8191 is what a buffer of 8192 bytes holds beside its terminator: of the 9000 blanks the last
	// 809 are left out, and the text still ends properly.
	EXPECT_EQ(8191u, strlen(weaponGraphBuilderText()));
}

} // namespace
