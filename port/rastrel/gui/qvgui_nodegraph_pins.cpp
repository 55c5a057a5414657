/*
 * Pin types, link and category colours and the link rule of gameplay-graph
 * editors. Rows are few and fixed, so lookups are linear searches.
 */
#include "qvgui_nodegraph_pins.h"

#include <string.h>

namespace {

// Maps pin types and node kinds to fixed colours and decides which two pins may be joined. Pin
// names and pin colours come from one row search, and link colours reuse the pin colours, so an
// edited row changes pins and links alike. The link rule and the link colour share the
// string/catalog test, which keeps a permitted link from being drawn in the mismatch colour. A
// lookup that finds no row falls back to a fixed name or colour.
const QvGameplayGraphPinStyle s_PinStyles[] = {
	{QVGAMEPLAY_GRAPH_PIN_EXEC, "exec", {0.96f, 0.96f, 0.96f, 1.0f}},
	{QVGAMEPLAY_GRAPH_PIN_NUMBER, "number", {0.5f, 0.92f, 0.56f, 1.0f}},
	{QVGAMEPLAY_GRAPH_PIN_INTEGER, "integer", {0.38f, 0.86f, 0.92f, 1.0f}},
	{QVGAMEPLAY_GRAPH_PIN_BOOLEAN, "boolean", {0.96f, 0.36f, 0.36f, 1.0f}},
	{QVGAMEPLAY_GRAPH_PIN_STRING, "string", {0.92f, 0.78f, 0.3f, 1.0f}},
	{QVGAMEPLAY_GRAPH_PIN_CATALOG_ID, "catalog_id", {0.98f, 0.7f, 0.24f, 1.0f}},
	{QVGAMEPLAY_GRAPH_PIN_CONTEXT_REF, "context", {0.92f, 0.74f, 0.28f, 1.0f}},
	{QVGAMEPLAY_GRAPH_PIN_VECTOR3, "vector3", {0.7f, 0.52f, 0.96f, 1.0f}},
	{QVGAMEPLAY_GRAPH_PIN_ENTITY, "entity", {0.42f, 0.64f, 0.96f, 1.0f}},
};

struct CategoryColor {
	const char *category;
	QvGameplayGraphColor color;
};

const CategoryColor s_CategoryColors[] = {
	{"event", {0.52f, 0.72f, 0.98f, 1.0f}},
	{"gate", {0.94f, 0.72f, 0.3f, 1.0f}},
	{"ammo", {0.46f, 0.84f, 0.62f, 1.0f}},
	{"fire", {0.98f, 0.44f, 0.32f, 1.0f}},
	{"spawn", {0.76f, 0.52f, 0.96f, 1.0f}},
	{"projectile", {0.42f, 0.8f, 0.88f, 1.0f}},
	{"entity", {0.62f, 0.78f, 0.42f, 1.0f}},
	{"presentation", {0.9f, 0.58f, 0.86f, 1.0f}},
	{"device", {0.5f, 0.68f, 0.95f, 1.0f}},
	{"special", {0.96f, 0.62f, 0.38f, 1.0f}},
	{"mission", {0.56f, 0.86f, 0.72f, 1.0f}},
	{"gamemode", {0.86f, 0.66f, 0.42f, 1.0f}},
};

// Given to a type without a row, QVGAMEPLAY_GRAPH_PIN_INVALID among them.
const QvGameplayGraphColor s_NoRowColor = {0.65f, 0.8f, 0.95f, 1.0f};
const QvGameplayGraphColor s_MismatchColor = {1.0f, 0.28f, 0.22f, 1.0f};
const QvGameplayGraphColor s_OtherCategoryColor = {0.72f, 0.72f, 0.72f, 1.0f};

const QvGameplayGraphPinStyle *s_findStyle(QvGameplayGraphPinType type)
{
	for (const QvGameplayGraphPinStyle &row : s_PinStyles) {
		if (row.type == type) {
			return &row;
		}
	}
	return nullptr;
}

// Tests both orders, so the one exception to same-type linking works in either direction.
bool s_isStringCatalogPair(QvGameplayGraphPinType a, QvGameplayGraphPinType b)
{
	return (a == QVGAMEPLAY_GRAPH_PIN_STRING && b == QVGAMEPLAY_GRAPH_PIN_CATALOG_ID) ||
		(a == QVGAMEPLAY_GRAPH_PIN_CATALOG_ID && b == QVGAMEPLAY_GRAPH_PIN_STRING);
}

} // namespace

extern "C" const char *qvguiGameplayGraphPinTypeName(QvGameplayGraphPinType type)
{
	const QvGameplayGraphPinStyle *row = s_findStyle(type);
	return row ? row->label : "invalid";
}

extern "C" QvGameplayGraphColor qvguiGameplayGraphPinColor(QvGameplayGraphPinType type)
{
	const QvGameplayGraphPinStyle *row = s_findStyle(type);
	return row ? row->color : s_NoRowColor;
}

extern "C" QvGameplayGraphColor qvguiGameplayGraphLinkColor(QvGameplayGraphPinType from_type,
	QvGameplayGraphPinType to_type)
{
	// Equal types leave here even when both are invalid; such a link gets the no-row colour, not
	// the mismatch red.
	if (from_type == to_type) {
		return qvguiGameplayGraphPinColor(from_type);
	}
	if (s_isStringCatalogPair(from_type, to_type)) {
		return qvguiGameplayGraphPinColor(QVGAMEPLAY_GRAPH_PIN_CATALOG_ID);
	}
	return s_MismatchColor;
}

extern "C" QvGameplayGraphColor qvguiGameplayGraphCategoryColor(const char *node_kind)
{
	char category[32];
	if (!node_kind || !node_kind[0]) {
		// Matches no row, so a null or empty kind ends in the grey fallback.
		strcpy(category, "unknown");
	} else {
		// The category is the text before the first dot: "fire.x" gives length 4 and "fire". A
		// kind without a dot is its own category.
		const char *dot = strchr(node_kind, '.');
		size_t len = dot ? (size_t)(dot - node_kind) : strlen(node_kind);
		// Leaves room for the terminator. A name cut to 31 characters matches no row, as the
		// longest row name has 12.
		if (len > sizeof(category) - 1) {
			len = sizeof(category) - 1;
		}
		memcpy(category, node_kind, len);
		category[len] = '\0';
	}
	for (const CategoryColor &row : s_CategoryColors) {
		if (strcmp(row.category, category) == 0) {
			return row.color;
		}
	}
	return s_OtherCategoryColor;
}

extern "C" bool qvguiGameplayGraphPinsCompatible(QvGameplayGraphPinType from_type,
	QvGameplayGraphPinDirection from_dir, QvGameplayGraphPinType to_type, QvGameplayGraphPinDirection to_dir)
{
	// The ends are ordered: the output pin has to be passed first, and a drag begun at an input is
	// refused unless the caller swaps the ends.
	if (from_dir != QVGAMEPLAY_GRAPH_PIN_OUTPUT || to_dir != QVGAMEPLAY_GRAPH_PIN_INPUT) {
		return false;
	}
	// Has to come before the equality test, or two invalid pins would count as compatible.
	if (from_type == QVGAMEPLAY_GRAPH_PIN_INVALID || to_type == QVGAMEPLAY_GRAPH_PIN_INVALID) {
		return false;
	}
	if (from_type == to_type) {
		return true;
	}
	return s_isStringCatalogPair(from_type, to_type);
}
