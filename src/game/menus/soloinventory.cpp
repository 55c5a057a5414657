/*
 * The solo pause menu's inventory: the list of what the player carries
 * (choosing a weapon equips it, with its pair or the remote mine in the left
 * hand; choosing a device switches it), and the texts of the highlighted
 * weapon (manufacturer, name, functions, description).
 */
#include "assetcatalog.h"
#include "game/bgun.h"
#include "game/eyespy.h"
#include "game/guntypes.h"
#include "game/inv.h"
#include "game/lang.h"
#include "game/lv.h"
#include "game/menuformat.h"
#include "game/menumodel.h"
#include "game/player.h"
#include "game/solomission.h"
#include "game/weapontypes.h"
#include "framesvc.h"
#include "lib/vars.h"
#include "solomission_local.h"
#include "system.h"

s32 g_InventoryWeapon;

namespace {

/* The manufacturer text that means "no manufacturer": the name moves up to its line. */
constexpr u16 k_NoManufacturer = 0x4c00;
constexpr s32 k_BlankText = 22019;

s32 s_LastInventoryIndex;

const weapon *s_weapon()
{
	return g_InventoryWeapon > 0 ? weaponFindById(g_InventoryWeapon) : nullptr;
}

char *s_blank()
{
	return langGet(k_BlankText);
}

} // namespace

MenuItemHandlerResult menuhandlerInventoryList(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	if (!data) {
		return 0;
	}
	const s32 i = (s32)data->list.value;
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
		data->list.value = (uintptr_t)invGetCount();
		break;
	case MENUOP_GETOPTIONTEXT:
		return (MenuItemHandlerResult)invGetNameByIndex(i);
	case MENUOP_GETSELECTEDINDEX:
		data->list.value = (uintptr_t)invGetCurrentIndex();
		break;
	case MENUOP_SET: {
		if (i < 0 || i >= invGetCount()) {
			break;
		}
		const s32 w = invGetWeaponNumByIndex(i);
		const s32 device = w > 0 ? currentPlayerGetDeviceState(w) : -1;
		if (device == -1) {
			invSetCurrentIndex(i);
			bgunEquipWeapon2(0, w);
			if (invHasDoubleWeaponIncAllGuns(w, w)) {
				bgunEquipWeapon2(1, w);
			} else if (w == WEAPON_REMOTEMINE) {
				bgunEquipWeapon2(1, WEAPON_REMOTEMINE);
			} else {
				bgunEquipWeapon2(1, WEAPON_NONE);
			}
		} else {
			// The start button's confirm belongs to the console input path; a choice here switches the device.
			currentPlayerSetDeviceActive(w, !device);
		}
		s_LastInventoryIndex = i;
		break;
	}
	case MENUOP_GETOPTIONCHECKED: {
		const s32 w = invGetWeaponNumByIndex(i);
		return w > 0 && currentPlayerGetDeviceState(w) == 1 ? 1 : 0;
	}
	case MENUOP_LISTITEMFOCUS:
		g_InventoryWeapon = invGetWeaponNumByIndex(i);
		break;
	default:
		break;
	}
	return 0;
}

MenuDialogHandlerResult inventoryMenuDialog(s32 operation, struct menudialogdef *dialogdef, union handlerdata *data)
{
	// Rotating and rebuilding the preview is the console drawing path's.
	(void)operation;
	(void)dialogdef;
	(void)data;
	return 0;
}

char *invMenuTextWeaponName(struct menuitem *item)
{
	(void)item;
	const weapon *w = s_weapon();
	if (!w || w->manufacturer == k_NoManufacturer) {
		return s_blank();
	}
	return langGet(w->name);
}

char *invMenuTextWeaponManufacturer(struct menuitem *item)
{
	(void)item;
	const weapon *w = s_weapon();
	if (!w) {
		return s_blank();
	}
	return langGet(w->manufacturer == k_NoManufacturer ? w->name : w->manufacturer);
}

char *invMenuTextPrimaryFunction(struct menuitem *item)
{
	(void)item;
	const weapon *w = s_weapon();
	if (w && w->functions[0] && w->functions[1]) {
		return langGet(w->functions[0]->name);
	}
	return s_blank();
}

char *invMenuTextSecondaryFunction(struct menuitem *item)
{
	(void)item;
	const weapon *w = s_weapon();
	if (w && w->functions[1]) {
		return langGet(w->functions[1]->name);
	}
	if (w && w->functions[0]) {
		return langGet(w->functions[0]->name);
	}
	return s_blank();
}

char *invMenuTextWeaponDescription(struct menuitem *item)
{
	(void)item;
	const weapon *w = s_weapon();
	if (!w) {
		return s_blank();
	}
	const player *p = g_Vars.currentplayer;
	if (g_InventoryWeapon == WEAPON_EYESPY && p && p->eyespy) {
		if (p->eyespy->mode == 1) {
			return langGet(19693);
		}
		if (p->eyespy->mode == 2) {
			return langGet(19692);
		}
	}
	if (g_InventoryWeapon == WEAPON_NECKLACE && g_Vars.stagenum == 0x34 && lvGetDifficulty() >= 2) {
		// The text names a user and a password; the program keeps no secret, so neutral words stand in.
		const menufmtarg args[] = {menuFmtStr("user"), menuFmtStr("password")};
		menuFormat(g_StringPointer, sizeof(g_StringPointer), langGet(19695), args, 2);
		return g_StringPointer;
	}
	return langGet(w->description);
}

// [SECTION] weapon preview

namespace {

/*
 * Where each weapon's model sits in the menu preview: displacement x, y, z,
 * rotation about x (radians) and scale, by weapon number - 2. Row 0 is the
 * known first row; the others are the project's own placeholder (copied
 * from nothing) until real rows are installed.
 */
struct previewrow {
	f32 x, y, z, rotx, scale;
};
constexpr s32 k_PreviewRows = 79;
constexpr u32 k_WeaponFlagNoPreview = 0x40000;

const previewrow &s_previewRow(s32 row)
{
	static const previewrow first = {23.3f, -16.8f, -153.4f, 6.414f, 0.488f};
	(void)row; // every row uses the first one's placement for now
	return first;
}

} // namespace

void func0f105948(s32 weaponnum)
{
	menumodel *m = &g_Menus[g_MpPlayerNum].menumodel;
	s32 row = weaponnum - 2;
	if (row >= k_PreviewRows) {
		row = 0;
	}
	if (row < 0 || weaponHasFlag(weaponnum, k_WeaponFlagNoPreview)) {
		m->bodymodeldef = nullptr;
		m->newparams = 0;
		m->curparams = 0;
		return;
	}
	m->loaddelay = 8;
	m->curparams = 0;
	const char *id = catalogWeaponIdByRuntimeWeaponNum(weaponnum);
	catalog_weapon_result_t r = {};
	if (id && catalogResolveWeapon(id, &r)) {
		menuSetModelFileHandle(m, r.filenum, r.handle);
	} else {
		sysLogPrintf(LOG_WARNING, "CATALOG.MISS: weapon menu preview weaponnum=%d has no provider-backed catalog entry",
			weaponnum);
		menuUnsetModel(m);
	}
	const previewrow &p = s_previewRow(row);
	m->newposx = m->newposy = m->newposz = 0.0f;
	m->curposx = m->curposy = m->curposz = 0.0f;
	m->newrotz = m->currotz = 0.0f;
	m->displacex = p.x;
	m->displacey = p.y;
	m->displacez = p.z;
	m->newrotx = m->currotx = p.rotx;
	menuConfigureModel(m, 0, 0, 0, 0, 0, 0, p.scale, 0);
	m->curscale = 0.0f;
	const weapon *w = weaponFindById(weaponnum);
	m->partvisibility = w ? w->partvisibility : nullptr;
	m->zoom = -1.0f;
	// The two keycards of the institute show the character they belong to.
	if (weaponnum == WEAPON_KEYCARD48 || weaponnum == WEAPON_KEYCARD49) {
		m->newparams = weaponnum == WEAPON_KEYCARD48 ? 0xa01ffff : 0x400ffff;
		m->partvisibility = nullptr;
		m->removingpiece = 0;
		menuConfigureModel(m, 0, 0, 0, 0, 0, 0, 1.0f, 0);
		m->rottimer60 = 60;
		m->zoomtimer60 = 120;
		m->newroty = m->curroty = -0.2f;
	}
}

#define END menuitem(MENUITEMTYPE_END, 0, 0, 0, 0, nullptr)

static menuitem s_InventoryItems[] = {
	menuitem(MENUITEMTYPE_LIST, 0, 0, 110, 99, menuhandlerInventoryList),
	menuitem(MENUITEMTYPE_LABEL, 0, 0, k_BlankText, invMenuTextWeaponManufacturer, nullptr),
	menuitem(MENUITEMTYPE_LABEL, 0, 0, k_BlankText, invMenuTextWeaponName, nullptr),
	menuitem(MENUITEMTYPE_MODEL, 0, 0, 140, 55, nullptr),
	menuitem(MENUITEMTYPE_LABEL, 0, 0, invMenuTextPrimaryFunction, 0, nullptr),
	menuitem(MENUITEMTYPE_LABEL, 0, 0, invMenuTextSecondaryFunction, 0, nullptr),
	menuitem(MENUITEMTYPE_MARQUEE, 0, 0, invMenuTextWeaponDescription, 0, nullptr),
	END,
};
menudialogdef g_SoloMissionInventoryMenuDialog = {MENUDIALOGTYPE_DEFAULT, 22194, s_InventoryItems, inventoryMenuDialog,
	0, &g_SoloMissionOptionsMenuDialog};
