#ifndef QV_QVGUI_INIEDITOR_H
#define QV_QVGUI_INIEDITOR_H
/*
 * The modding hub's INI editor and model scale tool, as their pages, the
 * tests and the fuzz target see them: the asset type walk shared with the
 * mod manager screen, the editor's line records with their reader and
 * writer, and the rules that find a character's or body's mesh INI.
 */
#include <stddef.h>

#include <string>

#include "assetcatalog.h"
#include "types.h"

// [SECTION] asset types

#define INI_EDITOR_TYPE_COUNT 31
/* The fixed walk order of the asset types (31 entries). */
extern const asset_type_e s_AllTypes[INI_EDITOR_TYPE_COUNT];
/* The component INI file of a type; "" for ASSET_NONE and values from 32 up. */
const char *iniNameForType(asset_type_e type);

// [SECTION] line records

#define INI_EDITOR_MAX_ENTRIES 256
#define INI_EDITOR_MAX_RECORDS 64
#define INI_EDITOR_MAX_LINE 387
#define INI_EDITOR_KEY_MAX 127
#define INI_EDITOR_VAL_MAX 255

/* One line of the loaded file. A line without "=" that is not a comment (a
 * section header) is kept whole in key and written back as it was. */
struct IniKV {
	char key[128];
	char val[256];
	bool is_comment;
	bool is_blank;
	bool is_pair; /* the line held "=": key and value, written "key = value" */
};

/* Reads the records of a file's text (at most max). *beyond is set when the
 * text does not fit the editor's model: more lines than records, a line
 * above 387 characters, a key above 127 or a value above 255 characters, or
 * NUL and other control characters (tab aside); saving such a file would
 * lose or split lines. */
s32 iniEditorReadRecords(const char *data, size_t len, IniKV *out, s32 max, bool *beyond);
/* The text the records are saved as. */
std::string iniEditorWriteRecords(const IniKV *records, s32 count);

// [SECTION] editor state (tests)

s32 iniEditorEntryCount(void);
const char *iniEditorEntryId(s32 index);
/* The entry index of a catalog id, or -1. */
s32 iniEditorFindEntry(const char *id);
void iniLoadFile(s32 index);
/* 1 on success, 0 on failure or a bad index. */
s32 iniSaveFile(s32 index);
s32 iniEditorRecordCount(void);
IniKV *iniEditorRecord(s32 index);
const char *iniEditorStatus(bool *ok);
/* Marks the loaded records edited, as the first change in the page does. */
void iniEditorMarkDirty(void);

// [SECTION] scale sources

bool scaleBuildMeshIniFromBodyArchive(const char *bodyArchive, char *out, size_t outSize);
bool scaleResolveRelativeArchiveMember(const char *archive, const char *member, char *out, size_t outSize);
bool scaleBuildMeshIniSource(const char *meshArchive, char *out, size_t outSize);
bool scalePathHasMeshIniMember(const char *path);
bool scaleCopyPath(char *out, size_t outSize, const char *path);
bool scaleReadSourceScale(const char *source, f32 *out);
void scaleSelectEntry(s32 index);

s32 scaleEditorEntryCount(void);
const char *scaleEditorEntryId(s32 index);
const char *scaleEditorEntrySource(s32 index);
/* The scale read for the selection and the status text. */
f32 scaleEditorOriginal(void);
const char *scaleEditorStatus(bool *ok);

#endif
