/*
 * Weak least forms of the per-weapon updates the gun placement runs (slide,
 * ejection, muzzle flash, smoke, laser sight and the special guns) until
 * their owner builds them: each does nothing.
 */
#include "game/bgun_place.h"

#include "standin.h"

// Gives the gun placement code something to link against for its per-weapon hooks. The weak
// attribute lets an ordinary definition of the same name elsewhere in the link win without a
// duplicate symbol error. C linkage leaves parameter types out of the symbol name, so a
// replacement must keep the exact signature: the linker would not notice a difference.
#define QV_WEAK __attribute__((weak))

extern "C" {

QV_WEAK void bgunTickVeravoCharge(void) { STANDIN(); }
QV_WEAK void bgunUpdateSlide(s32 handnum) { STANDIN(); (void)handnum; }
// The position, rotation and matrix pointers are not written through, so the caller goes on with
// the values it passed in.
QV_WEAK void bgunUpdateGangsta(struct hand *hand, s32 handnum, coord *pos, struct weaponfunc *func, coord *rot, Mtxf *mtx)
{
	STANDIN();
	(void)hand, (void)handnum, (void)pos, (void)func, (void)rot, (void)mtx;
}
QV_WEAK void bgunUpdateLasersight(struct hand *hand, struct modeldef *def, s32 handnum, Mtxf *mtxes)
{
	STANDIN();
	(void)hand, (void)def, (void)handnum, (void)mtxes;
}
QV_WEAK void bgunUpdateReaper(struct hand *hand, struct modeldef *def) { STANDIN(); (void)hand, (void)def; }
QV_WEAK void bgunUpdateSniperRifle(struct modeldef *def, Mtxf *mtxes) { STANDIN(); (void)def, (void)mtxes; }
QV_WEAK void bgunUpdateDevastator(struct hand *hand, Mtxf *mtxes, struct modeldef *def)
{
	STANDIN();
	(void)hand, (void)mtxes, (void)def;
}
// flashtoggle stays as the caller set it; whoever reads it afterwards needs a value stored before
// the call.
QV_WEAK void bgunUpdateShotgun(struct hand *hand, Mtxf *mtxes, s32 *flashtoggle, struct modeldef *def)
{
	STANDIN();
	(void)hand, (void)mtxes, (void)flashtoggle, (void)def;
}
QV_WEAK void bgunUpdateLaser(struct hand *hand) { STANDIN(); (void)hand; }
QV_WEAK void bgunUpdateMagnum(struct hand *hand, s32 handnum, struct modeldef *def, Mtxf *mtxes)
{
	STANDIN();
	(void)hand, (void)handnum, (void)def, (void)mtxes;
}
QV_WEAK void bgunUpdateRocketLauncher(struct hand *hand, s32 handnum, struct weaponfunc *func)
{
	STANDIN();
	(void)hand, (void)handnum, (void)func;
}
QV_WEAK void bgun0f0a45d0(struct hand *hand, struct modeldef *def, s32 isdetonator)
{
	STANDIN();
	(void)hand, (void)def, (void)isdetonator;
}
QV_WEAK void bgunTickEject(struct hand *hand, struct modeldef *def) { STANDIN(); (void)hand, (void)def; }
// Neither the toggles nor the matrices are touched, scratch included, so the caller finds in
// scratch only what it put there itself.
QV_WEAK void bgun0f0a4e44(struct hand *hand, struct weapon *weapondef, struct modeldef *def, struct weaponfunc *func,
	s32 numtoggles, Mtxf *mtxes, s32 weaponnum, s32 **toggles, s32 mtxindex, Mtxf *rot, Mtxf *scratch)
{
	STANDIN();
	(void)hand, (void)weapondef, (void)def, (void)func, (void)numtoggles, (void)mtxes, (void)weaponnum, (void)toggles,
		(void)mtxindex, (void)rot, (void)scratch;
}
QV_WEAK void bgunCreateFx(struct hand *hand, s32 handnum, struct weaponfunc *func, s32 weaponnum, struct modeldef *def,
	Mtxf *mtxes)
{
	STANDIN();
	(void)hand, (void)handnum, (void)func, (void)weaponnum, (void)def, (void)mtxes;
}
QV_WEAK void bgunUpdateSmoke(struct hand *hand, s32 handnum, s32 weaponnum, struct weaponfunc *func)
{
	STANDIN();
	(void)hand, (void)handnum, (void)weaponnum, (void)func;
}

} // extern "C"
