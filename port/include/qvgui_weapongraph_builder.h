#ifndef QV_QVGUI_WEAPONGRAPH_BUILDER_H
#define QV_QVGUI_WEAPONGRAPH_BUILDER_H
/*
 * The weapon creator's behaviour-graph builder: the weapon graph vocabulary
 * (3 scopes, 17 palette modules, 9 shared contexts, the graph adapter), one
 * edit model and one JSON text for the weapon being created, the model
 * operations the node editor's results and the seven seeds use, the JSON
 * regeneration with validation, and the graph tab. Also the creator state
 * the builder reads: the new weapon's display name and catalog id, the
 * naming rules and the status line.
 */
#include <stddef.h>

#include "qvgui_weapongraph_editor.h"
#include "types.h"

#define WEAPON_EDIT_GRAPH_SIZE 8192

#ifdef __cplusplus
extern "C" {
#endif

// [SECTION] creator state
void weaponSetStatus(bool ok, const char *text);
const char *weaponStatusText(void);
bool weaponStatusOk(void);
/* The slug of a display name ("" and false when the name gives none). */
bool weaponToolSlugify(const char *name, char *out, size_t outSize);
bool weaponCatalogSlugForDisplayName(const char *name, char *out, size_t outSize);
bool weaponCatalogIdForDisplayName(const char *name, char *out, size_t outSize);
/* The catalog id of the current display name, "mod:weapon_custom" when it has no slug. */
void weaponEditCatalogIdPreview(char *out, size_t outSize);
void weaponEditSetDisplayName(const char *name);
const char *weaponEditDisplayName(void);
void weaponEditSetCatalogId(const char *id);
const char *weaponEditCatalogId(void);

// [SECTION] tables (the counts carry the builder prefix: the graph runtime owns weaponGraphModuleCount)
extern const s32 weaponGraphBuilderScopeCount;
extern const s32 weaponGraphBuilderModuleCount;
extern const s32 weaponGraphBuilderContextCount;
const char *weaponGraphScopeName(s32 index);
s32 weaponGraphScopeIndex(const char *name);
const QvWeaponGraphModuleDef *weaponGraphModules(void);
const QvWeaponGraphContextDef *weaponGraphContexts(void);
const QvGameplayGraphEditorAdapter *weaponGraphEditorAdapter(void);

// [SECTION] model and text
QvWeaponGraphEditModel *weaponGraphBuilderModel(void);
/* The behaviour graph text, WEAPON_EDIT_GRAPH_SIZE bytes (the creator may replace it). */
char *weaponGraphBuilderText(void);

void weaponGraphBuilderClear(void);
bool weaponGraphBuilderLoadEditModelFromJson(bool syncNow);
bool weaponGraphBuilderSyncJson(void);
/* The text part of the regeneration (no status, no validation): false when the text was cut. */
bool weaponGraphBuilderWriteText(void);
void weaponDefaultGraph(const char *catalogId, char *out, size_t outSize);
bool weaponGraphBuilderApplyEditorResult(const QvWeaponGraphEditorResult *result);

bool weaponGraphBuilderAddModule(s32 moduleIndex, bool syncNow);
s32 weaponGraphBuilderAddModuleInScope(const char *kind, const char *scope);
s32 weaponGraphBuilderAddTriggeredModuleInScope(const char *eventKind, const char *actionKind, const char *scope);
bool weaponGraphBuilderAddEdge(s32 from, s32 to, bool syncNow);
void weaponGraphBuilderRemoveNode(s32 index);
void weaponGraphBuilderRemoveEdge(s32 index);
void weaponGraphBuilderDuplicateNode(s32 index);
void weaponGraphBuilderBreakPin(s32 nodeIndex, s32 pinKind);
void weaponGraphBuilderEnableContext(const char *name);
void weaponGraphBuilderMakeNodeId(const char *kind, char *out, size_t outSize);
void weaponGraphBuilderApplyNodeMode(QvWeaponGraphNodeEdit *node);

void weaponGraphBuilderSeedSingleShot(void);
void weaponGraphBuilderSeedDualFireModes(void);
void weaponGraphBuilderSeedProjectile(void);
void weaponGraphBuilderSeedMineLink(void);
void weaponGraphBuilderSeedAutomatic(void);
void weaponGraphBuilderSeedThrown(void);
void weaponGraphBuilderSeedLaptopControl(void);

// [SECTION] text utilities
void weaponReplaceJsonStringField(char *json, size_t jsonSize, const char *field, const char *value);
bool weaponAppendf(char *dst, size_t dstSize, size_t *pos, const char *format, ...)
	__attribute__((format(printf, 4, 5)));
void weaponJsonEscape(const char *src, char *dst, size_t dstSize);
bool weaponGraphBuilderAppendContextNameArray(char *dst, size_t dstSize, size_t *pos);

// [SECTION] graph tab
void weaponRenderGraphBuilder(const char *scopeFilter, const char *graphTitle, f32 scale);

#ifdef __cplusplus
}
#endif

#endif
