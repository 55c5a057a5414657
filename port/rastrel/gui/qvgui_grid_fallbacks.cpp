/*
 * What the Grid view and the Catalog tab read of libraries a GUI program
 * may be linked without: the editor's canvas start (the editor library
 * brings the real one) and the network library's loaded manifest (empty
 * here, so the tab shows that none is loaded). Weak: the real ones win
 * wherever they are linked.
 */
#include "forge.h"
#include "manifest.h"
#include "standin.h"

extern "C" __attribute__((weak)) s32 qvguiForgeStartSessionOnCanvas(s32 stagenum)
{
	LINK_FALLBACK();
	(void)stagenum;
	return 0;
}

__attribute__((weak)) match_manifest_t g_CurrentLoadedManifest;
