#ifndef QV_QVGUI_NODEGRAPH_PINS_H
#define QV_QVGUI_NODEGRAPH_PINS_H
/*
 * The vocabulary graph editors share: pin types with their labels and
 * colours, the colour of a link between two pin types, the colour of a node
 * by the category of its kind, the rule that says whether an output pin may
 * feed an input pin, and the record that describes one kind of graph to an
 * editor. Pure lookups, callable from the GUI frame.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum QvGameplayGraphPinType {
	QVGAMEPLAY_GRAPH_PIN_INVALID = 0,
	QVGAMEPLAY_GRAPH_PIN_EXEC = 1,
	QVGAMEPLAY_GRAPH_PIN_NUMBER = 2,
	QVGAMEPLAY_GRAPH_PIN_INTEGER = 3,
	QVGAMEPLAY_GRAPH_PIN_BOOLEAN = 4,
	QVGAMEPLAY_GRAPH_PIN_STRING = 5,
	QVGAMEPLAY_GRAPH_PIN_CATALOG_ID = 6,
	QVGAMEPLAY_GRAPH_PIN_CONTEXT_REF = 7,
	QVGAMEPLAY_GRAPH_PIN_VECTOR3 = 8,
	QVGAMEPLAY_GRAPH_PIN_ENTITY = 9,
} QvGameplayGraphPinType;

typedef enum QvGameplayGraphPinDirection {
	QVGAMEPLAY_GRAPH_PIN_INPUT = 0,
	QVGAMEPLAY_GRAPH_PIN_OUTPUT = 1,
} QvGameplayGraphPinDirection;

typedef struct QvGameplayGraphColor {
	f32 r, g, b, a;
} QvGameplayGraphColor;

typedef struct QvGameplayGraphPinStyle {
	QvGameplayGraphPinType type;
	const char *label;
	QvGameplayGraphColor color;
} QvGameplayGraphPinStyle;

typedef struct QvGameplayGraphEditorAdapter {
	const char *graph_kind;
	const char *asset_extension;
	const char *descriptor_file;
	const char *primary_graph_file;
	const char *secondary_graph_file;
	bool supports_shared_context;
	bool supports_saved_layout;
} QvGameplayGraphEditorAdapter;

/* The type's label; "invalid" for a type without a row. */
const char *qvguiGameplayGraphPinTypeName(QvGameplayGraphPinType type);
/* The type's colour; (0.65, 0.8, 0.95, 1) for a type without a row. */
QvGameplayGraphColor qvguiGameplayGraphPinColor(QvGameplayGraphPinType type);
/* Equal types: their colour; string with catalog id (either way): the catalog-id colour; else mismatch red. */
QvGameplayGraphColor qvguiGameplayGraphLinkColor(QvGameplayGraphPinType from_type, QvGameplayGraphPinType to_type);
/* The colour of the category of a node kind (its text before the first "."). */
QvGameplayGraphColor qvguiGameplayGraphCategoryColor(const char *node_kind);
/* Output to input only; never an invalid type; equal types, or string with catalog id. */
bool qvguiGameplayGraphPinsCompatible(QvGameplayGraphPinType from_type, QvGameplayGraphPinDirection from_dir,
	QvGameplayGraphPinType to_type, QvGameplayGraphPinDirection to_dir);

#ifdef __cplusplus
}
#endif

#endif
