/*
 * Weak null forms of the weapon creator view for programs that link the GUI
 * library without the creator (the GUI's tests): the hub's creator child
 * stays empty there. The game links qv_weaponcreator_view and gets the view
 * and its mesh picker.
 */
#include "../qvgui_moddinghub_tools.h"

__attribute__((weak)) void weaponRenderTemplateEditor(float scale)
{
	(void)scale;
}

__attribute__((weak)) void weaponRenderMeshPickerPopup(float scale)
{
	(void)scale;
}
