// The room's level editor tab on the headless GUI over a catalog the test
// writes: the type filter ("All" walks types 1-31), the 512-entry bound,
// the search that ignores case, spawning (only while the overlay is
// active, at most 128 records), deleting with the selection kept on its
// record, the properties and the texture override's list, the overlay and
// its exit, and catalog ids drawn as they are.
#include "qvgui_menu_room_tabs.h"

#include <stdio.h>

#include <algorithm>

#include "../rastrel/gui/qvgui_menu_room_internal.h"
#include "assetcatalog.h"
#include "qvgui_widgets.h"

namespace {

// Runs the editor tab, its object panel and its overlay frame by frame through TabTest, then
// checks the texts drawn, the sounds recorded and the log lines. The helpers act as a user does,
// by clicks, keys and typed text, and find records by item ids such as "lecat0" and "obj1". The
// editor's state and the catalog are global, so both are reset around each test. A failed ASSERT
// inside a helper returns from that helper only; the test body goes on.
class RoomLevelEditor : public roomtabs::TabTest {
protected:
	void SetUp() override
	{
		TabTest::SetUp();
		assetCatalogInit();
		roomLeReset();
		// Cleared last, so a test can compare the whole sound list with what its own actions
		// caused.
		g_RoomTabSounds.clear();
	}
	void TearDown() override
	{
		// The editor keeps its filter, search and records when the room goes away, so without this
		// reset they would reach the next test.
		roomLeReset();
		assetCatalogInit();
		TabTest::TearDown();
	}
	void drawTab() override
	{
		renderLevelEditorTab(roomtabs::LEFT_W, roomtabs::PANEL_H);
		ImGui::SameLine(0.0f, 6.0f);
		renderLevelEditorObjectPanel(roomtabs::RIGHT_W, roomtabs::PANEL_H);
	}
	// The overlay is a window of its own, drawn apart from the tab's two panels; it still appears
	// when a test turns roomWindow off.
	void drawAfter() override
	{
		renderLevelEditorOverlay();
	}
	/* The catalog rows drawn ("[TAG] id"), in list order. */
	static std::vector<std::string> rows(void)
	{
		// Works on drawn text, so a row counts only if the tab really put it out this frame. The
		// ids the tests register never start with "[", which keeps the spawned list out.
		return drawnStarting("[");
	}
	void typeSearch(const char *text)
	{
		// The click gives the field keyboard focus; characters sent before that would go nowhere.
		ASSERT_TRUE(click(roomtabs::WINDOW, "le_search"));
		ImGui::GetIO().AddInputCharactersUTF8(text);
		render();
		render();
	}
	/* Chooses the catalog row showing text and spawns it. */
	void spawn(const std::string &row)
	{
		// Draws a fresh frame first, because the row positions below are read from the last frame
		// drawn.
		render();
		const std::vector<std::string> r = rows();
		const auto at = std::find(r.begin(), r.end(), row);
		ASSERT_NE(at, r.end()) << row;
		// Rows keep their catalog index in their ids; with no search the drawn order is that index.
		char id[24];
		// A row found third in the list gives "lecat2". A search in force would break this, as
		// hidden rows still count in the ids; call spawn before typeSearch.
		snprintf(id, sizeof(id), "lecat%d", (int)(at - r.begin()));
		ASSERT_TRUE(click(roomtabs::WINDOW, id));
		ASSERT_TRUE(click(roomtabs::WINDOW, "Spawn at Camera"));
	}
	/* Clicks record i's delete button, the small button right of its row. */
	void deleteRecord(int i)
	{
		// The button is reached by position rather than by id: the row's right edge, plus the
		// style's item spacing, plus 3 pixels to land inside it, at half the row's height. A
		// change to the spacing between row and button has to be followed here.
		char id[24];
		snprintf(id, sizeof(id), "obj%d", i);
		QvguiRecItem row;
		ASSERT_TRUE(qvguiItemRecFind(roomtabs::WINDOW, id, &row)) << id;
		ImGuiIO &io = ImGui::GetIO();
		io.AddMousePosEvent(row.x1 + ImGui::GetStyle().ItemSpacing.x + 3.0f, (row.y0 + row.y1) / 2.0f);
		// Move, press and release each get their own frame, so ImGui sees the button hovered
		// before it is pressed and held before it is let go.
		render();
		io.AddMouseButtonEvent(0, true);
		render();
		io.AddMouseButtonEvent(0, false);
		render();
	}
	void closePopup(void)
	{
		ImGuiIO &io = ImGui::GetIO();
		io.AddKeyEvent(ImGuiKey_Escape, true);
		render();
		io.AddKeyEvent(ImGuiKey_Escape, false);
		render();
	}
	std::string selectedId(void)
	{
		render();
		// The overlay indents the selected record's lines by two spaces and puts the id first,
		// before "  Pos" and "  Scale". The returned text therefore keeps its indent, as in "
		// t:c", and is empty when nothing is selected.
		const std::vector<std::string> sel = drawnStarting("  ");
		return sel.empty() ? std::string() : sel[0];
	}
};

TEST_F(RoomLevelEditor, FilterListsItsTypesAndAllWalksEveryType)
{
	assetCatalogRegisterProp("t:crate", 1, "Crate", "crate.glb", 0, 100.0f);
	assetCatalogRegisterProp("t:barrel", 2, "Barrel", "barrel.glb", 0, 100.0f);
	assetCatalogRegisterTexture("t:wall", 1, 64, 64, 0, "wall.png");
	assetCatalogRegisterArena("t:arena", 0x1f, 0, -1);
	assetCatalogRegister("t:theme", ASSET_THEME);
	assetCatalogRegister("t:sound", ASSET_AUDIO);
	assetCatalogRegister("t:off", ASSET_PROP);
	// Seven entries are registered but six are listed: a disabled entry is left out of both the
	// count and the rows.
	assetCatalogSetEnabled("t:off", 0);

	render();
	EXPECT_TRUE(drawn("Catalog  (6 entries)"));
	std::vector<std::string> all = rows();
	// Sorted before comparing, so the test does not depend on the order in which types and entries
	// are walked.
	std::sort(all.begin(), all.end());
	EXPECT_EQ(all, std::vector<std::string>({"[???] t:theme", "[AREA] t:arena", "[PROP] t:barrel",
		"[PROP] t:crate", "[SFX] t:sound", "[TEX] t:wall"}));

	ASSERT_TRUE(pick("le_type", "Props"));
	EXPECT_EQ(g_RoomTabSounds, std::vector<s32>({10}));
	render();
	EXPECT_TRUE(drawn("Catalog  (2 entries)"));
	std::vector<std::string> props = rows();
	std::sort(props.begin(), props.end());
	EXPECT_EQ(props, std::vector<std::string>({"[PROP] t:barrel", "[PROP] t:crate"}));

	ASSERT_TRUE(pick("le_type", "Textures"));
	render();
	EXPECT_EQ(rows(), std::vector<std::string>({"[TEX] t:wall"}));
	ASSERT_TRUE(pick("le_type", "Vehicles"));
	render();
	EXPECT_TRUE(drawn("Catalog  (0 entries)"));
	EXPECT_TRUE(rows().empty());
}

TEST_F(RoomLevelEditor, ListStopsAt512Entries)
{
	for (int i = 0; i < 600; i++) {
		char id[32];
		snprintf(id, sizeof(id), "t:prop_%03d", i);
		// Odd numbers become props and even ones models, 300 of each. Together they pass the bound
		// of 512; the props alone stay under it and are listed in full.
		assetCatalogRegister(id, i % 2 ? ASSET_PROP : ASSET_MODEL);
	}
	render();
	EXPECT_TRUE(drawn("Catalog  (512 entries)"));
	EXPECT_EQ(rows().size(), 512u);
	ASSERT_TRUE(pick("le_type", "Props"));
	render();
	EXPECT_TRUE(drawn("Catalog  (300 entries)"));
}

TEST_F(RoomLevelEditor, SearchIgnoresCaseOnBothSides)
{
	assetCatalogRegister("t:Crate_Small", ASSET_PROP);
	assetCatalogRegister("t:crate_big", ASSET_PROP);
	assetCatalogRegister("t:barrel", ASSET_PROP);
	render();
	typeSearch("CRATE");
	std::vector<std::string> found = rows();
	std::sort(found.begin(), found.end());
	EXPECT_EQ(found, std::vector<std::string>({"[PROP] t:Crate_Small", "[PROP] t:crate_big"}));
	EXPECT_TRUE(drawn("Catalog  (3 entries)")) << "the count is the list's, not the matches'";
	// Only t:Crate_Small matches, whether this text replaces the earlier search or extends it to
	// "CRATE_sM".
	typeSearch("_sM");
	EXPECT_EQ(rows(), std::vector<std::string>({"[PROP] t:Crate_Small"}));
}

TEST_F(RoomLevelEditor, SpawnsOnlyWhileTheEditorIsActive)
{
	assetCatalogRegister("t:crate", ASSET_PROP);
	render();
	ASSERT_TRUE(click(roomtabs::WINDOW, "lecat0"));
	EXPECT_EQ(g_RoomTabSounds, std::vector<s32>({10}));
	EXPECT_TRUE(drawn("Launch the editor below to enable spawning."));
	// The button can be clicked while the editor is inactive, but no record is made.
	ASSERT_TRUE(click(roomtabs::WINDOW, "Spawn at Camera"));
	EXPECT_TRUE(drawn("Spawned Objects  (0)"));
	EXPECT_TRUE(drawn("(none yet)"));
	EXPECT_FALSE(roomLeIsActive());

	roomLeActivate();
	// Taken just before the click, so logCount sees only the lines written after this point.
	const u32 since = sysLogEntryGetSequence();
	g_RoomTabSounds.clear();
	ASSERT_TRUE(click(roomtabs::WINDOW, "Spawn at Camera"));
	EXPECT_EQ(guitest::logCount("LEVEL_EDITOR: spawned \"t:crate\" (type 9) at (0.0, 100.0, 0.0)", since), 1);
	EXPECT_EQ(g_RoomTabSounds, std::vector<s32>({3}));
	render();
	EXPECT_FALSE(drawn("Launch the editor below to enable spawning."));
	EXPECT_TRUE(drawn("Spawned Objects  (1)"));
	EXPECT_TRUE(drawn("Level Editor  [Active]"));
	EXPECT_TRUE(drawn("Objects: 1 / 128"));
	EXPECT_TRUE(drawn("  t:crate"));
	EXPECT_TRUE(drawn("  Pos (0, 100, 0)"));
	EXPECT_TRUE(drawn("  Scale 1.00 x 1.00 x 1.00"));
	EXPECT_TRUE(drawn("  Collision: on   Interact: Static"));
	EXPECT_TRUE(drawn("(0, 100, 0)"));

	// Launching again empties the records and the selection.
	roomLeActivate();
	render();
	EXPECT_TRUE(drawn("Objects: 0 / 128"));
	EXPECT_TRUE(drawn("Select a spawned object to edit."));
}

TEST_F(RoomLevelEditor, RecordTableStopsAt128)
{
	assetCatalogRegister("t:crate", ASSET_PROP);
	roomLeActivate();
	render();
	ASSERT_TRUE(click(roomtabs::WINDOW, "lecat0"));
	// The catalog choice survives a spawn, so one row click serves all 128 records and the extra
	// attempt after them.
	for (int i = 0; i < 128; i++) {
		ASSERT_TRUE(click(roomtabs::WINDOW, "Spawn at Camera"));
	}
	render();
	EXPECT_TRUE(drawn("Objects: 128 / 128"));
	const u32 since = sysLogEntryGetSequence();
	ASSERT_TRUE(click(roomtabs::WINDOW, "Spawn at Camera"));
	render();
	EXPECT_TRUE(drawn("Objects: 128 / 128"));
	EXPECT_EQ(guitest::logCount("LEVEL_EDITOR: spawned", since), 0);
}

TEST_F(RoomLevelEditor, DeletingKeepsTheSelectionOnItsRecord)
{
	for (const char *id : {"t:a", "t:b", "t:c", "t:d"}) {
		assetCatalogRegister(id, ASSET_PROP);
	}
	roomLeActivate();
	for (const char *row : {"[PROP] t:a", "[PROP] t:b", "[PROP] t:c"}) {
		spawn(row);
	}
	ASSERT_EQ(selectedId(), "  t:c") << "a spawn selects its record";

	// Deleting the selected last record selects the new last record.
	g_RoomTabSounds.clear();
	// With a, b, c held and index 2 selected, the removal leaves indices 0 and 1, so the selection
	// has to step back to 1, which is b.
	deleteRecord(2);
	EXPECT_EQ(g_RoomTabSounds, std::vector<s32>({13}));
	EXPECT_EQ(selectedId(), "  t:b");
	EXPECT_TRUE(drawn("Spawned Objects  (2)"));

	// Deleting another record moves the last one into its place; the selection goes with it.
	spawn("[PROP] t:c");
	ASSERT_EQ(selectedId(), "  t:c");
	// From a, b, c the last record fills slot 0, giving c, b. The selection moves from index 2 to
	// 0 and still names c.
	deleteRecord(0);
	EXPECT_EQ(selectedId(), "  t:c");
	render();
	// The count is of the exact text: catalog rows carry a tag and the overlay an indent, so the
	// bare id stands for the spawned list alone.
	EXPECT_EQ(drawnCount("t:a"), 0);
	EXPECT_EQ(drawnCount("t:c"), 1);
	EXPECT_EQ(drawnCount("t:b"), 1);

	// A click selects; deleting the only record leaves no selection.
	ASSERT_TRUE(click(roomtabs::WINDOW, "obj1"));
	EXPECT_EQ(selectedId(), "  t:b");
	deleteRecord(1);
	EXPECT_EQ(selectedId(), "  t:c");
	deleteRecord(0);
	render();
	EXPECT_TRUE(drawn("(none yet)"));
	EXPECT_TRUE(drawn("Select a spawned object to edit."));
	EXPECT_EQ(selectedId(), "");
	EXPECT_FALSE(visible(roomtabs::WINDOW, "Clear All"));
}

TEST_F(RoomLevelEditor, TextureOverrideListsAtMost32)
{
	const struct {
		int textures;
		const char *note; // null: none
		int lastItem;     // -1: no combo
	} cases[] = {
		{0, "(no textures in catalog)", -1},
		{5, nullptr, 4},
		{40, "(40 total)", 31},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.textures);
		// Each case starts from an empty catalog, so textures of the case before do not add to its
		// number.
		assetCatalogInit();
		roomLeReset();
		assetCatalogRegister("t:crate", ASSET_PROP);
		for (int i = 0; i < c.textures; i++) {
			char id[32];
			snprintf(id, sizeof(id), "t:tex_%02d", i);
			assetCatalogRegisterTexture(id, i, 16, 16, 0, "t.png");
		}
		roomLeActivate();
		render();
		// Restricting the list to props makes the crate row 0 however many textures there are. The
		// reset above also put the filter back, so it is chosen anew in each case.
		ASSERT_TRUE(pick("le_type", "Props"));
		render();
		ASSERT_TRUE(click(roomtabs::WINDOW, "lecat0"));
		ASSERT_TRUE(click(roomtabs::WINDOW, "Spawn at Camera"));
		render();
		if (c.note) {
			EXPECT_TRUE(drawn(c.note));
		} else {
			// The total is noted only when the list is cut: 40 textures show it, 5 do not.
			EXPECT_FALSE(drawn("(5 total)"));
		}
		if (c.lastItem < 0) {
			EXPECT_FALSE(visible(roomtabs::WINDOW, "le_tex"));
			continue;
		}
		EXPECT_TRUE(drawn("Default")) << "the preview without an override";
		char last[32], beyond[32];
		snprintf(last, sizeof(last), "Texture %d", c.lastItem);
		snprintf(beyond, sizeof(beyond), "Texture %d", c.lastItem + 1);
		ASSERT_TRUE(pick("le_tex", last));
		render();
		EXPECT_TRUE(drawn("Custom"));
		ASSERT_TRUE(openCombo("le_tex"));
		// Scrolled to the end first; otherwise the entry past the last could be absent merely for
		// being out of view.
		scrollPopup(-50.0f);
		EXPECT_TRUE(visible("", last));
		EXPECT_FALSE(visible("", beyond));
		// An open popup would carry over into the next case and take its clicks.
		closePopup();
	}
}

TEST_F(RoomLevelEditor, PropertiesEditTheSelectedRecord)
{
	assetCatalogRegister("t:crate", ASSET_PROP);
	roomLeActivate();
	spawn("[PROP] t:crate");
	// This box is the record's collision switch, which is on after a spawn, so one click turns it
	// off.
	ASSERT_TRUE(click(roomtabs::WINDOW, "Enabled"));
	ASSERT_TRUE(pick("le_interact", "Door"));
	render();
	EXPECT_TRUE(drawn("  Collision: off   Interact: Door"));

	// The uniform slider sets all three axes; typed in as a user would with ctrl-click.
	QvguiRecItem it;
	ASSERT_TRUE(qvguiItemRecFind(roomtabs::WINDOW, "le_scaleU", &it));
	ImGuiIO &io = ImGui::GetIO();
	io.AddMousePosEvent((it.x0 + it.x1) / 2.0f, (it.y0 + it.y1) / 2.0f);
	render();
	io.AddKeyEvent(ImGuiMod_Ctrl, true);
	io.AddMouseButtonEvent(0, true);
	render();
	io.AddMouseButtonEvent(0, false);
	io.AddKeyEvent(ImGuiMod_Ctrl, false);
	render();
	// Ctrl+A selects the value already in the field, so the typed 2.5 replaces it instead of being
	// added to it.
	io.AddKeyEvent(ImGuiKey_A, true);
	io.AddKeyEvent(ImGuiMod_Ctrl, true);
	render();
	io.AddKeyEvent(ImGuiKey_A, false);
	// Ctrl must be up before the digits arrive, since ImGui ignores typed characters while it is
	// held.
	io.AddKeyEvent(ImGuiMod_Ctrl, false);
	io.AddInputCharactersUTF8("2.5");
	render();
	io.AddKeyEvent(ImGuiKey_Enter, true);
	render();
	io.AddKeyEvent(ImGuiKey_Enter, false);
	render();
	render();
	EXPECT_TRUE(drawn("  Scale 2.50 x 2.50 x 2.50"));

	// Per-axis sliders once uniform is off.
	ASSERT_TRUE(click(roomtabs::WINDOW, "Uniform"));
	render();
	EXPECT_FALSE(visible(roomtabs::WINDOW, "le_scaleU"));
	EXPECT_TRUE(visible(roomtabs::WINDOW, "Y"));
	EXPECT_TRUE(visible(roomtabs::WINDOW, "Z"));

	g_RoomTabSounds.clear();
	ASSERT_TRUE(click(roomtabs::WINDOW, "Clear All"));
	EXPECT_EQ(g_RoomTabSounds, std::vector<s32>({13}));
	EXPECT_TRUE(drawn("Objects: 0 / 128"));
}

TEST_F(RoomLevelEditor, OverlayShowsOnlyWhileActiveAndExits)
{
	render();
	EXPECT_FALSE(drawn("Level Editor  [Active]"));
	roomLeActivate();
	render();
	EXPECT_TRUE(drawn("Level Editor  [Active]"));
	EXPECT_TRUE(drawn("Pos:   0.0, 100.0, 0.0"));
	EXPECT_TRUE(drawn("Yaw: 0.0   Pitch: 0.0"));
	// ImGui looks windows up by their full name, so the part after "##" is needed here although it
	// is never displayed.
	ImGuiWindow *w = ImGui::FindWindowByName("Level Editor##leoverlay");
	ASSERT_NE(w, nullptr);
	const float s = qvguiScaleFactor();
	// The overlay is 420 wide and keeps 12 from the right edge, hence 432; at scale 1 it spans W -
	// 432 to W - 12.
	EXPECT_FLOAT_EQ(w->Pos.x, roomtabs::W - 432.0f * s);
	EXPECT_FLOAT_EQ(w->Pos.y, 12.0f * s);
	EXPECT_FLOAT_EQ(w->Size.x, 420.0f * s);

	// The overlay alone: it is filed behind the room's window, which here covers the display.
	roomWindow = false;
	render();
	const u32 since = sysLogEntryGetSequence();
	g_RoomTabSounds.clear();
	ASSERT_TRUE(click("Level Editor", "Exit Level Editor"));
	EXPECT_FALSE(roomLeIsActive());
	EXPECT_EQ(guitest::logCount("LEVEL_EDITOR: overlay closed.", since), 1);
	EXPECT_EQ(g_RoomTabSounds, std::vector<s32>({13}));
	render();
	EXPECT_FALSE(drawn("Level Editor  [Active]"));
}

TEST_F(RoomLevelEditor, CatalogIdsAreDrawnAsTheyAre)
{
	// Holds printf conversions and ImGui's "##" and "###" marks. Used as a format string the id
	// would read arguments that are not there; used as a label it would be cut at the first "##".
	const char *odd = "mod:%s%n##hidden###id";
	ASSERT_NE(assetCatalogRegister(odd, ASSET_PROP), nullptr);
	roomLeActivate();
	spawn(std::string("[PROP] ") + odd);
	render();
	EXPECT_TRUE(drawn(odd)) << "the spawned list";
	EXPECT_TRUE(drawn(std::string("  ") + odd)) << "the overlay";
}

TEST_F(RoomLevelEditor, FilterSearchAndRecordsOutliveTheRoomUntilReset)
{
	assetCatalogRegister("t:crate", ASSET_PROP);
	assetCatalogRegister("t:wall", ASSET_TEXTURE);
	roomLeActivate();
	render();
	ASSERT_TRUE(pick("le_type", "Props"));
	spawn("[PROP] t:crate");
	// Typed after the spawn, because spawn needs the list without a search.
	typeSearch("cr");
	// The room's own reset leaves the editor alone; only roomLeReset forgets it.
	roomCoopReset();
	render();
	EXPECT_TRUE(drawn("Spawned Objects  (1)"));
	EXPECT_EQ(rows(), std::vector<std::string>({"[PROP] t:crate"}));
	roomLeReset();
	render();
	EXPECT_FALSE(roomLeIsActive());
	EXPECT_TRUE(drawn("Spawned Objects  (0)"));
	// Two entries show that the type is back at "All": under "Props" only the crate would count.
	// The search does not affect this number.
	EXPECT_TRUE(drawn("Catalog  (2 entries)"));
}

} // namespace
