/*
 * The console file-select handlers: the agent list over file list 0 (the
 * stored agents, then "new agent"), its selection order, and the keyboard
 * that names a new agent. The dialog handler keeps list 0 while the
 * dialog is open.
 */
#include <string.h>

#include "bootsvc.h"
#include "game/filemgr.h"
#include "game/gamefile.h"
#include "game/lang.h"
#include "game/pak.h"
#include "game/pakerror.h"
#include "lib/vars.h"

#define AGENT_NAME_MAX 10
#define AGENT_LIST 0

namespace {

filelist *s_agents(void)
{
	return g_FileLists[AGENT_LIST];
}

s32 s_indexOf(const filelist *l, s32 fileid, u16 serial)
{
	for (s32 i = 0; l && i < l->numfiles; i++) {
		if (l->files[i].fileid == fileid && l->files[i].deviceserial == serial) {
			return i;
		}
	}
	return -1;
}

/* Loads the agent at index, or starts a new one past the last. */
void s_choose(const filelist *l, s32 index)
{
	if (!l || index >= l->numfiles) {
		gamefileLoadDefaults(&g_GameFile);
		menuPushDialog(&g_FilemgrEnterNameMenuDialog);
		return;
	}
	g_GameFileGuid.fileid = l->files[index].fileid;
	g_GameFileGuid.deviceserial = l->files[index].deviceserial;
	filemgrSaveOrLoad(&g_GameFileGuid, FILEOP_LOAD_GAME, 0);
}

} // namespace

extern "C" {

MenuItemHandlerResult filemgrChooseAgentListMenuHandler(s32 operation, struct menuitem *item,
	union handlerdata *data)
{
	(void)item;
	// Every answer goes into the record: a call by name without one has nothing to ask.
	if (!data) {
		return 0;
	}
	filelist *l = s_agents();
	const s32 numfiles = l ? l->numfiles : 0;
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
		data->list.value = (uintptr_t)(numfiles + 1);
		break;
	case MENUOP_GETOPTGROUPCOUNT:
		data->list.value = (uintptr_t)((l ? l->numdevices : 0) + 1);
		break;
	case MENUOP_GETOPTIONTEXT: {
		static char name[11];
		const s32 i = (s32)data->list.value;
		if (i >= 0 && i < numfiles) {
			gamefileGetOverview((const u8 *)l->files[i].name, name, nullptr, nullptr, nullptr);
			return (MenuItemHandlerResult)name;
		}
		return (MenuItemHandlerResult)langGet(22418);
	}
	case MENUOP_GETGROUPSTARTINDEX: {
		const s32 group = (s32)data->list.value;
		s32 start = numfiles;
		for (s32 pos = 0, seen = 0; l && pos < 5; pos++) {
			if (l->devicestartindexes[pos] >= 0 && seen++ == group) {
				start = l->devicestartindexes[pos];
				break;
			}
		}
		data->list.groupstartindex = start;
		break;
	}
	case MENUOP_GETLINEHEIGHT:
		data->list.value = 40;
		break;
	case MENUOP_SET:
		s_choose(l, (s32)data->list.value);
		break;
	case MENUOP_UPDATESELECTION: {
		filemgrdata *fm = filemgrData();
		if (fm->selectsavedfile) {
			fm->selectsavedfile = 0;
			const s32 i = s_indexOf(l, g_GameFileGuid.fileid, g_GameFileGuid.deviceserial);
			if (i >= 0) {
				data->list.value = (uintptr_t)i;
			}
			break;
		}
		if (!l || !l->updatedthisframe) {
			break;
		}
		l->updatedthisframe = 0;
		const s32 last = s_indexOf(l, g_Vars.bossfileid, g_Vars.bossdeviceserial);
		if (last >= 0) {
			data->list.value = (uintptr_t)last;
		}
		if (g_FileAutoSelect >= 0 && g_FileAutoSelect < numfiles) {
			const s32 pick = g_FileAutoSelect;
			g_FileAutoSelect = -1;
			data->list.value = (uintptr_t)pick;
			s_choose(l, pick);
		}
		break;
	}
	default:
		break;
	}
	return 0;
}

MenuItemHandlerResult filemgrAgentNameKeyboardMenuHandler(s32 operation, struct menuitem *item,
	union handlerdata *data)
{
	(void)item;
	switch (operation) {
	case MENUOP_GETTEXT:
		if (data && data->keyboard.string) {
			memcpy(data->keyboard.string, g_GameFile.name, AGENT_NAME_MAX);
			data->keyboard.string[AGENT_NAME_MAX] = '\0';
		}
		break;
	case MENUOP_SETTEXT:
		if (data && data->keyboard.string) {
			// At most 10 characters, terminated inside the name's field.
			memset(g_GameFile.name, 0, sizeof(g_GameFile.name));
			strncpy(g_GameFile.name, data->keyboard.string, AGENT_NAME_MAX);
		}
		break;
	case MENUOP_SET:
		filemgrPushSelectLocationDialog(0, FILETYPE_GAME);
		filemgrData()->selectsavedfile = 1;
		break;
	default:
		break;
	}
	return 0;
}

MenuDialogHandlerResult filemgrMainMenuDialog(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data)
{
	(void)dialogdef;
	(void)data;
	if (operation == MENUOP_DIALOGOPEN) {
		filemgrData()->filetypeplusone = 0;
		filelistCreate(AGENT_LIST, FILETYPE_GAME);
	} else if (operation == MENUOP_DIALOGCLOSE) {
		func0f110bf8();
	}
	return 0;
}

/* The agent list dialog. Its handler keeps list 0 while it is open, which
 * is all the GUI's agent screen needs of it. The console's next sibling,
 * the file operations dialog, has no part here: the GUI screen copies and
 * deletes agents itself. */
static menuitem s_FileSelectItems[] = {
	menuitem(MENUITEMTYPE_LABEL, 0, 0, 22112, 0, nullptr),
	menuitem(MENUITEMTYPE_LIST, 0, 0, 0, 245, filemgrChooseAgentListMenuHandler),
	menuitem(MENUITEMTYPE_END, 0, 0, 0, 0, nullptr),
};

menudialogdef g_FilemgrFileSelectMenuDialog = {MENUDIALOGTYPE_DEFAULT, 22111, s_FileSelectItems, filemgrMainMenuDialog,
	MENUDIALOGFLAG_IGNOREBACK, nullptr};

s32 filemgrConsiderPushingFileSelectDialog(void)
{
	menu *m = &g_Menus[g_MpPlayerNum >= 0 && g_MpPlayerNum < MAX_MENUS ? g_MpPlayerNum : 0];
	if (m->openinhibit) {
		return 0;
	}
	m->playernum = 0;
	menuPushRootDialog(&g_FilemgrFileSelectMenuDialog, MENUROOT_FILEMGR);
	return 1;
}

void bootmenuReset(void)
{
	const s32 prev = g_MpPlayerNum;
	g_MpPlayerNum = 0;
	menuPushRootDialog(&g_PakChoosePakMenuDialog, MENUROOT_BOOTPAKMGR);
	g_MpPlayerNum = prev;
}

} // extern "C"
