// Pin types, link and category colours and the link rule of gameplay-graph editors.
#include <gtest/gtest.h>

#include "qvgui_nodegraph_pins.h"

namespace {

// The expected side of a comparison, kept apart from QvGameplayGraphColor so that the rows below
// can be written as plain brace lists.
struct Rgba {
	f32 r, g, b, a;
};

// Compares channel by channel with gtest's float tolerance. The checks are non-fatal, so one wrong
// colour does not hide the rows after it, and what says which row failed.
void expectColor(Rgba want, QvGameplayGraphColor got, const char *what)
{
	EXPECT_FLOAT_EQ(want.r, got.r) << what;
	EXPECT_FLOAT_EQ(want.g, got.g) << what;
	EXPECT_FLOAT_EQ(want.b, got.b) << what;
	EXPECT_FLOAT_EQ(want.a, got.a) << what;
}

TEST(GameplayGraphPins, LabelsAndColoursOfEveryType)
{
	struct Row {
		// A plain integer rather than the enum, so that the table can hold numbers no pin type
		// has, such as 10 and -3; the loop casts them.
		s32 type;
		const char *label;
		Rgba color;
	};
	// 0, 10 and -3 share one label and one colour: a number past either end of the known types has
	// to fall back to the "invalid" answer. A new pin type that takes number 10 needs that row
	// changed.
	const Row rows[] = {
		{0, "invalid", {0.65f, 0.8f, 0.95f, 1}},
		{1, "exec", {0.96f, 0.96f, 0.96f, 1}},
		{2, "number", {0.5f, 0.92f, 0.56f, 1}},
		{3, "integer", {0.38f, 0.86f, 0.92f, 1}},
		{4, "boolean", {0.96f, 0.36f, 0.36f, 1}},
		{5, "string", {0.92f, 0.78f, 0.3f, 1}},
		{6, "catalog_id", {0.98f, 0.7f, 0.24f, 1}},
		{7, "context", {0.92f, 0.74f, 0.28f, 1}},
		{8, "vector3", {0.7f, 0.52f, 0.96f, 1}},
		{9, "entity", {0.42f, 0.64f, 0.96f, 1}},
		{10, "invalid", {0.65f, 0.8f, 0.95f, 1}},
		{-3, "invalid", {0.65f, 0.8f, 0.95f, 1}},
	};
	for (const Row &r : rows) {
		const auto t = (QvGameplayGraphPinType)r.type;
		EXPECT_STREQ(r.label, qvguiGameplayGraphPinTypeName(t)) << r.type;
		expectColor(r.color, qvguiGameplayGraphPinColor(t), r.label);
	}
}

TEST(GameplayGraphPins, LinkRuleAndLinkColour)
{
	const auto O = QVGAMEPLAY_GRAPH_PIN_OUTPUT;
	const auto I = QVGAMEPLAY_GRAPH_PIN_INPUT;
	struct Row {
		QvGameplayGraphPinType from;
		QvGameplayGraphPinDirection fromDir;
		QvGameplayGraphPinType to;
		QvGameplayGraphPinDirection toDir;
		bool ok;
	};
	// A link is allowed only from an output to an input, and only between equal types. String and
	// catalog id are the one pair that mixes, in both directions. Number and integer do not
	// convert into each other, and "invalid" is refused even against itself, so equality alone is
	// not enough.
	const Row rows[] = {
		{QVGAMEPLAY_GRAPH_PIN_EXEC, O, QVGAMEPLAY_GRAPH_PIN_EXEC, I, true},
		{QVGAMEPLAY_GRAPH_PIN_EXEC, I, QVGAMEPLAY_GRAPH_PIN_EXEC, O, false},
		{QVGAMEPLAY_GRAPH_PIN_EXEC, O, QVGAMEPLAY_GRAPH_PIN_EXEC, O, false},
		{QVGAMEPLAY_GRAPH_PIN_EXEC, I, QVGAMEPLAY_GRAPH_PIN_EXEC, I, false},
		{QVGAMEPLAY_GRAPH_PIN_STRING, O, QVGAMEPLAY_GRAPH_PIN_CATALOG_ID, I, true},
		{QVGAMEPLAY_GRAPH_PIN_CATALOG_ID, O, QVGAMEPLAY_GRAPH_PIN_STRING, I, true},
		{QVGAMEPLAY_GRAPH_PIN_NUMBER, O, QVGAMEPLAY_GRAPH_PIN_INTEGER, I, false},
		{QVGAMEPLAY_GRAPH_PIN_INTEGER, O, QVGAMEPLAY_GRAPH_PIN_NUMBER, I, false},
		{QVGAMEPLAY_GRAPH_PIN_INVALID, O, QVGAMEPLAY_GRAPH_PIN_INVALID, I, false},
		{QVGAMEPLAY_GRAPH_PIN_INVALID, O, QVGAMEPLAY_GRAPH_PIN_EXEC, I, false},
		{QVGAMEPLAY_GRAPH_PIN_ENTITY, O, QVGAMEPLAY_GRAPH_PIN_ENTITY, I, true},
		{QVGAMEPLAY_GRAPH_PIN_ENTITY, O, QVGAMEPLAY_GRAPH_PIN_VECTOR3, I, false},
	};
	for (const Row &r : rows) {
		EXPECT_EQ(r.ok, qvguiGameplayGraphPinsCompatible(r.from, r.fromDir, r.to, r.toDir))
			<< r.from << "/" << r.fromDir << " -> " << r.to << "/" << r.toDir;
	}
	// The colour catalog_id has as a pin. A string and catalog id link takes it whichever end is
	// the string, never the string's own 0.92, 0.78, 0.3.
	const Rgba catalog = {0.98f, 0.7f, 0.24f, 1};
	// The red for two types that differ and may not be linked, as with number to integer.
	const Rgba mismatch = {1, 0.28f, 0.22f, 1};
	expectColor(catalog, qvguiGameplayGraphLinkColor(QVGAMEPLAY_GRAPH_PIN_STRING, QVGAMEPLAY_GRAPH_PIN_CATALOG_ID),
		"string->catalog");
	expectColor(catalog, qvguiGameplayGraphLinkColor(QVGAMEPLAY_GRAPH_PIN_CATALOG_ID, QVGAMEPLAY_GRAPH_PIN_STRING),
		"catalog->string");
	expectColor(mismatch, qvguiGameplayGraphLinkColor(QVGAMEPLAY_GRAPH_PIN_NUMBER, QVGAMEPLAY_GRAPH_PIN_INTEGER),
		"number->integer");
	// Two equal types give the link the colour of their pin.
	expectColor({0.96f, 0.96f, 0.96f, 1},
		qvguiGameplayGraphLinkColor(QVGAMEPLAY_GRAPH_PIN_EXEC, QVGAMEPLAY_GRAPH_PIN_EXEC), "exec");
	// Equal types without a row take the no-row pin colour, not the mismatch red.
	expectColor({0.65f, 0.8f, 0.95f, 1},
		qvguiGameplayGraphLinkColor((QvGameplayGraphPinType)12, (QvGameplayGraphPinType)12), "12");
}

TEST(GameplayGraphPins, CategoryColours)
{
	struct Row {
		// A node kind, whose text before the first dot is the category: "fire", "fire.hitscan" and
		// "fire.a.b" all give the "fire" colour.
		const char *kind;
		Rgba color;
	};
	// The answer for whatever names no known category: other letter case, an empty or null kind,
	// an unknown word, or a leading dot, which leaves the category empty.
	const Rgba grey = {0.72f, 0.72f, 0.72f, 1};
	const Row rows[] = {
		{"event.trigger_pressed", {0.52f, 0.72f, 0.98f, 1}},
		{"gate.target_lock", {0.94f, 0.72f, 0.3f, 1}},
		{"ammo.x", {0.46f, 0.84f, 0.62f, 1}},
		{"fire.hitscan", {0.98f, 0.44f, 0.32f, 1}},
		{"fire", {0.98f, 0.44f, 0.32f, 1}},
		{"fire.a.b", {0.98f, 0.44f, 0.32f, 1}},
		{"spawn.thrown_physical", {0.76f, 0.52f, 0.96f, 1}},
		{"projectile.y", {0.42f, 0.8f, 0.88f, 1}},
		{"entity.z", {0.62f, 0.78f, 0.42f, 1}},
		{"presentation.weapon_visibility", {0.9f, 0.58f, 0.86f, 1}},
		{"device.activate", {0.5f, 0.68f, 0.95f, 1}},
		{"special.remote_detonator", {0.96f, 0.62f, 0.38f, 1}},
		{"mission", {0.56f, 0.86f, 0.72f, 1}},
		{"gamemode.q", {0.86f, 0.66f, 0.42f, 1}},
		{"Fire.hitscan", grey},
		{"", grey},
		{nullptr, grey},
		{"melee.strike", grey},
		{".fire", grey},
		// A category is cut to 31 characters before the comparison.
		{"eventeventeventeventeventeventevent.x", grey},
	};
	for (const Row &r : rows) {
		expectColor(r.color, qvguiGameplayGraphCategoryColor(r.kind), r.kind ? r.kind : "(null)");
	}
}

} // namespace
