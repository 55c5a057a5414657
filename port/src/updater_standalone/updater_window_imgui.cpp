/*
 * The updater's real window: SDL2 opens it, OpenGL 3 draws it and Dear
 * ImGui lays out the controls at the fixed pixel positions of
 * updwinLayout. Colours follow the window's dark scheme: background
 * RGB(18,20,24), alternate background RGB(28,30,36), text RGB(240,240,240),
 * accent RGB(0,144,208).
 *
 * Message boxes are modal: updwinMessageBox runs a nested loop that keeps
 * drawing the (disabled) window with the box on top and keeps dispatching
 * posted messages, as a native modal loop does, until a button answers.
 *
 * Index
 *   [SECTION] state and colours
 *   [SECTION] drawing the controls
 *   [SECTION] message boxes
 *   [SECTION] back-end functions
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_impl_opengl3.h"
#include "imgui_impl_sdl2.h"
#include "imgui_internal.h"

#include "updater.h"
#include "updater_window.h"

// [SECTION] state and colours

namespace {

// One open message box. An answer of 0 means that it is still waiting, which works because the
// UPDWIN_ID values are all non-zero.
struct Box {
	std::string text;
	std::string caption;
	u32 flags;
	s32 answer;
};

SDL_Window *s_Window;
SDL_GLContext s_Gl;
// The value SDL_RegisterEvents returns when it has no event number to give; s_wake then sends
// nothing.
Uint32 s_WakeEvent = (Uint32)-1;
ImFont *s_FontUI;
ImFont *s_FontTitle;
// A stack: a box opened while another waits goes on the end, and the last one is drawn and
// answered first.
std::vector<Box> s_Boxes;
// The raw text last copied into s_NotesBuf. Comparing against it means the filtered copy is
// rebuilt when the notes change, not on every frame.
std::string s_NotesShown;
std::vector<char> s_NotesBuf;
// Tells s_destroy whether the ImGui back-ends and context exist, since s_create can fail before it
// reaches them.
bool s_ImguiReady;

ImU32 rgb(int r, int g, int b)
{
	return IM_COL32(r, g, b, 255);
}

ImVec4 rgbv(int r, int g, int b)
{
	return ImVec4(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
}

// The body and title faces: "Segoe UI" where it exists, else a common sans
// face, else ImGui's built-in font.
void s_loadFonts(ImGuiIO &io)
{
	static const char *const body[] = {
		"C:/Windows/Fonts/segoeui.ttf",
		"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
		"/usr/share/fonts/TTF/DejaVuSans.ttf",
	};
	static const char *const bold[] = {
		"C:/Windows/Fonts/seguisb.ttf",
		"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
		"/usr/share/fonts/TTF/DejaVuSans-Bold.ttf",
	};
	s_FontUI = NULL;
	s_FontTitle = NULL;
	for (const char *p : body) {
		// The file is opened once as a test, because ImGui may assert on a font file that it
		// cannot read. The first path that opens wins.
		if (SDL_RWops *rw = SDL_RWFromFile(p, "rb")) {
			SDL_RWclose(rw);
			s_FontUI = io.Fonts->AddFontFromFileTTF(p, 16.0f);
			break;
		}
	}
	for (const char *p : bold) {
		// A title face is sought only once a body face was found, so a system with neither gets
		// the built-in font for both.
		if (s_FontUI) {
			if (SDL_RWops *rw = SDL_RWFromFile(p, "rb")) {
				SDL_RWclose(rw);
				s_FontTitle = io.Fonts->AddFontFromFileTTF(p, 24.0f);
				break;
			}
		}
	}
	if (!s_FontUI) {
		s_FontUI = io.Fonts->AddFontDefault();
	}
	if (!s_FontTitle) {
		// The built-in face is designed at 13 pixels, so 26 is an exact doubling and keeps its
		// pixel shapes even.
		ImFontConfig cfg;
		cfg.SizePixels = 26.0f;
		s_FontTitle = io.Fonts->AddFontDefault(&cfg);
	}
}

void s_applyStyle(void)
{
	ImGuiStyle &st = ImGui::GetStyle();
	// This fills the whole colour table, so it has to run before the individual colours below or
	// it would overwrite them.
	ImGui::StyleColorsDark(&st);
	st.WindowRounding = 0.0f;
	st.FrameRounding = 2.0f;
	// No padding and no border, as the controls are placed by absolute position. s_drawBox pushes
	// its own values for the message boxes.
	st.WindowPadding = ImVec2(0, 0);
	st.WindowBorderSize = 0.0f;
	ImVec4 *c = st.Colors;
	c[ImGuiCol_WindowBg] = rgbv(18, 20, 24);
	c[ImGuiCol_ChildBg] = rgbv(18, 20, 24);
	c[ImGuiCol_PopupBg] = rgbv(28, 30, 36);
	c[ImGuiCol_Text] = rgbv(240, 240, 240);
	c[ImGuiCol_TextDisabled] = rgbv(160, 168, 176);
	c[ImGuiCol_FrameBg] = rgbv(28, 30, 36);
	c[ImGuiCol_FrameBgHovered] = rgbv(36, 40, 48);
	c[ImGuiCol_FrameBgActive] = rgbv(36, 40, 48);
	c[ImGuiCol_Button] = rgbv(42, 44, 50);
	c[ImGuiCol_ButtonHovered] = rgbv(56, 60, 68);
	c[ImGuiCol_ButtonActive] = rgbv(0, 110, 160);
	c[ImGuiCol_CheckMark] = rgbv(0, 144, 208);
	c[ImGuiCol_Header] = rgbv(0, 110, 160);
	// About RGB(0,110,160) at 45 per cent opacity, so a hovered row still shows its own background
	// through the tint.
	c[ImGuiCol_HeaderHovered] = ImVec4(0.0f, 0.43f, 0.63f, 0.45f);
	c[ImGuiCol_HeaderActive] = rgbv(0, 110, 160);
	c[ImGuiCol_TableHeaderBg] = rgbv(28, 30, 36);
	c[ImGuiCol_TableBorderStrong] = rgbv(56, 60, 68);
	c[ImGuiCol_TableBorderLight] = rgbv(42, 44, 50);
	c[ImGuiCol_Border] = rgbv(56, 60, 68);
	c[ImGuiCol_PlotHistogram] = rgbv(0, 144, 208);
	c[ImGuiCol_ModalWindowDimBg] = ImVec4(0, 0, 0, 0.45f);
}

// [SECTION] drawing the controls

void s_place(s32 cw, s32 ch, s32 id, updwin_rect *r)
{
	// When the area is too small the caller still gets a defined rectangle, empty and at the
	// origin.
	if (!updwinLayout(cw, ch, id, r)) {
		*r = { 0, 0, 0, 0 };
	}
	ImGui::SetCursorPos(ImVec2((float)r->x, (float)r->y));
}

void s_label(s32 cw, s32 ch, s32 id)
{
	updwin_rect r;
	s_place(cw, ch, id, &r);
	// PushClipRect takes screen coordinates while r is relative to the window. The two agree
	// because s_drawFrame puts the window at (0,0). The clip stops a long version text from
	// running under the check box; the 8 extra pixels leave room below the line, so a label of
	// height 18 is clipped at 26.
	ImGui::PushClipRect(ImVec2((float)r.x, (float)r.y), ImVec2((float)(r.x + r.w), (float)(r.y + r.h + 8)), true);
	ImGui::TextUnformatted(updwinGetText(id));
	ImGui::PopClipRect();
}

void s_button(s32 cw, s32 ch, s32 id)
{
	updwin_rect r;
	s_place(cw, ch, id, &r);
	ImGui::BeginDisabled(!updwinIsEnabled(id));
	// The caption is also ImGui's id for the button, so the buttons drawn through here need
	// captions that are different and not empty.
	if (ImGui::Button(updwinGetText(id), ImVec2((float)r.w, (float)r.h))) {
		updwinClick(id);
	}
	ImGui::EndDisabled();
}

// The Update button draws its own face: accent when enabled, darker while
// pressed, grey when disabled, a white inner frame when focused.
void s_updateButton(s32 cw, s32 ch)
{
	updwin_rect r;
	s_place(cw, ch, UPD_ID_UPDATE, &r);
	bool enabled = updwinIsEnabled(UPD_ID_UPDATE);
	ImGui::BeginDisabled(!enabled);
	// Supplies the hit test, focus and keyboard handling without drawing. The state and rectangle
	// queries below refer to the last item submitted, so no other item may come between.
	bool clicked = ImGui::InvisibleButton("##update", ImVec2((float)r.w, (float)r.h));
	bool pressed = ImGui::IsItemActive();
	bool focused = ImGui::IsItemFocused();
	ImGui::EndDisabled();
	ImVec2 a = ImGui::GetItemRectMin();
	ImVec2 b = ImGui::GetItemRectMax();
	ImDrawList *dl = ImGui::GetWindowDrawList();
	dl->AddRectFilled(a, b, !enabled ? rgb(42, 44, 50) : pressed ? rgb(0, 110, 160) : rgb(0, 144, 208));
	if (focused && enabled) {
		dl->AddRect(ImVec2(a.x + 2, a.y + 2), ImVec2(b.x - 2, b.y - 2), rgb(255, 255, 255));
	}
	char caption[64];
	snprintf(caption, sizeof(caption), "%s", updwinGetText(UPD_ID_UPDATE));
	ImVec2 ts = ImGui::CalcTextSize(caption);
	// Centres the caption: in a button 110 pixels wide, text 50 wide starts (110 - 50) * 0.5 = 30
	// pixels from the left edge.
	dl->AddText(ImVec2(a.x + (b.x - a.x - ts.x) * 0.5f, a.y + (b.y - a.y - ts.y) * 0.5f),
		enabled ? rgb(255, 255, 255) : rgb(160, 168, 176), caption);
	if (clicked && enabled) {
		updwinClick(UPD_ID_UPDATE);
	}
}

void s_checkbox(s32 cw, s32 ch)
{
	updwin_rect r;
	s_place(cw, ch, UPD_ID_SHOW_DEV, &r);
	// ImGui flips this local copy. The stored state is changed by updwinClick alone; writing the
	// copy back as well would undo the flip.
	bool checked = updwinIsChecked(UPD_ID_SHOW_DEV);
	bool before = checked;
	if (ImGui::Checkbox(updwinGetText(UPD_ID_SHOW_DEV), &checked) && checked != before) {
		updwinClick(UPD_ID_SHOW_DEV); // flips the stored state and posts the command
	}
}

// Report view: Version, Type and Title columns; the selected row in the
// accent colour, the others alternating dark shades.
void s_list(s32 cw, s32 ch)
{
	updwin_rect r;
	s_place(cw, ch, UPD_ID_LIST, &r);
	ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(6, 3));
	ImGuiTableFlags flags = ImGuiTableFlags_BordersInnerV | ImGuiTableFlags_BordersOuter | ImGuiTableFlags_ScrollY
		| ImGuiTableFlags_SizingFixedFit;
	if (ImGui::BeginTable("##releases", 3, flags, ImVec2((float)r.w, (float)r.h))) {
		ImGui::TableSetupScrollFreeze(0, 1);
		// ImGui adds the cell padding to a fixed width, so the 12 taken off here is the 6 pixels
		// on each side: 98 + 12 gives a column of 110, and 78 + 12 one of 90.
		ImGui::TableSetupColumn("Version", ImGuiTableColumnFlags_WidthFixed, 110.0f - 12.0f);
		ImGui::TableSetupColumn("Type", ImGuiTableColumnFlags_WidthFixed, 90.0f - 12.0f);
		ImGui::TableSetupColumn("Title", ImGuiTableColumnFlags_WidthStretch);
		ImGui::TableHeadersRow();
		// Read once before the loop, so a click handled below changes the highlight on the next
		// frame.
		s32 sel = updwinListSelected();
		for (s32 i = 0; i < updwinListCount(); i++) {
			const updwin_row *row = updwinListRow(i);
			ImGui::TableNextRow();
			ImU32 bg = i == sel ? rgb(0, 110, 160) : (i & 1) ? rgb(18, 20, 24) : rgb(28, 30, 36);
			ImGui::TableSetBgColor(ImGuiTableBgTarget_RowBg0, bg);
			ImGui::TableSetColumnIndex(0);
			// Without an id for each row, two rows with the same version text would share one and
			// confuse ImGui's click tracking.
			ImGui::PushID(i);
			// The row background already shows the selection, so the selectable's own fill is made
			// transparent; only the hover tint is left. That is also why it is told false for
			// selected.
			ImGui::PushStyleColor(ImGuiCol_Header, ImVec4(0, 0, 0, 0));
			ImGui::PushStyleColor(ImGuiCol_HeaderActive, ImVec4(0, 0, 0, 0));
			if (ImGui::Selectable(row->version, false, ImGuiSelectableFlags_SpanAllColumns)) {
				// This only stores the selection and posts a message, so the rows cannot change
				// while the loop walks them.
				updwinClickRow(i);
			}
			ImGui::PopStyleColor(2);
			ImGui::PopID();
			ImGui::TableSetColumnIndex(1);
			ImGui::TextUnformatted(row->type);
			ImGui::TableSetColumnIndex(2);
			ImGui::TextUnformatted(row->title);
		}
		ImGui::EndTable();
	}
	// Popped outside the if because the push came before BeginTable, which may return false;
	// EndTable belongs only to a table that was begun.
	ImGui::PopStyleVar();
}

void s_notes(s32 cw, s32 ch)
{
	updwin_rect r;
	s_place(cw, ch, UPD_ID_NOTES, &r);
	const char *text = updwinGetText(UPD_ID_NOTES);
	// The empty test forces the first fill even when the notes are empty, so the buffer holds at
	// least its terminator. For example, "a", CR, LF, "b" becomes "a", LF, "b" and a zero: 4
	// bytes.
	if (s_NotesShown != text || s_NotesBuf.empty()) {
		// The text box shows line breaks; carriage returns are not glyphs.
		s_NotesShown = text;
		s_NotesBuf.clear();
		for (const char *p = text; *p; p++) {
			if (*p != '\r') {
				s_NotesBuf.push_back(*p);
			}
		}
		s_NotesBuf.push_back('\0');
	}
	// ImGui wants a writable buffer even here; the read-only flag keeps typing out while the text
	// can still be selected and copied.
	ImGui::InputTextMultiline("##notes", s_NotesBuf.data(), s_NotesBuf.size(), ImVec2((float)r.w, (float)r.h),
		ImGuiInputTextFlags_ReadOnly);
}

void s_progress(s32 cw, s32 ch)
{
	if (!updwinIsVisible(UPD_ID_PROGRESS)) {
		return;
	}
	updwin_rect r;
	s_place(cw, ch, UPD_ID_PROGRESS, &r);
	// A position of 250 fills a quarter of the bar. The empty overlay string replaces the
	// percentage that ImGui would otherwise print.
	ImGui::ProgressBar(updwinProgressGetPos() / (float)UPDWIN_PROGRESS_MAX, ImVec2((float)r.w, (float)r.h), "");
}

void s_status(s32 cw, s32 ch)
{
	updwin_rect r;
	if (!updwinLayout(cw, ch, UPD_ID_STATUS, &r)) {
		return;
	}
	// The text goes straight to the draw list, which works in screen coordinates, so the window's
	// origin is added instead of moving the cursor with s_place.
	ImVec2 origin = ImGui::GetWindowPos();
	ImVec2 a(origin.x + r.x, origin.y + r.y);
	ImVec2 b(a.x + r.w, a.y + r.h);
	const char *text = updwinGetText(UPD_ID_STATUS);
	// An internal ImGui function that ends text too wide for the line with an ellipsis, so a long
	// status stays on one line.
	ImGui::RenderTextEllipsis(ImGui::GetWindowDrawList(), a, b, b.x, b.x, text, NULL, NULL);
}

// Draws the newest box only; older ones stay hidden until it is answered. The caller must make
// sure that s_Boxes is not empty.
void s_drawBox(s32 cw, s32 ch)
{
	Box &box = s_Boxes.back();
	ImGui::SetNextWindowPos(ImVec2(cw * 0.5f, ch * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
	ImGui::SetNextWindowSizeConstraints(ImVec2(320, 0), ImVec2((float)cw - 40, (float)ch - 40));
	ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(16, 14));
	ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
	ImGui::SetNextWindowFocus();
	ImGuiWindowFlags wf = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove
		| ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoResize;
	// ImGui shows the text before "###" but builds the id from the rest. The stack depth in the id
	// keeps nested boxes apart even when their captions are equal.
	std::string title = box.caption + "###updwin_box" + std::to_string(s_Boxes.size());
	ImGui::Begin(title.c_str(), NULL, wf);
	// An auto-sized window has no width of its own to wrap at, so the limit is set here: 640 for a
	// client of 720, which fits the 680 allowed above with the padding.
	ImGui::PushTextWrapPos((float)cw - 80);
	ImGui::TextUnformatted(box.text.c_str());
	ImGui::PopTextWrapPos();
	ImGui::Dummy(ImVec2(0, 8));
	const char *labels[2] = { "OK", NULL };
	s32 answers[2] = { UPDWIN_IDOK, 0 };
	s32 escape = UPDWIN_IDOK;
	// The low four bits hold the button set and the higher ones the icon: a yes/no question is
	// 0x04 | 0x20 = 0x24, and the mask leaves 0x04. Other kinds keep the single OK button, which
	// Escape also answers.
	switch (box.flags & 0x0F) {
	case UPDWIN_MB_OKCANCEL:
		labels[1] = "Cancel";
		answers[1] = UPDWIN_IDCANCEL;
		escape = UPDWIN_IDCANCEL;
		break;
	case UPDWIN_MB_YESNO:
		labels[0] = "Yes";
		answers[0] = UPDWIN_IDYES;
		labels[1] = "No";
		answers[1] = UPDWIN_IDNO;
		escape = UPDWIN_IDNO;
		break;
	}
	for (s32 i = 0; i < 2 && labels[i]; i++) {
		if (i > 0) {
			ImGui::SameLine();
		}
		if (ImGui::Button(labels[i], ImVec2(96, 28))) {
			box.answer = answers[i];
		}
	}
	// The keys are read after the buttons, so a key press wins over a click in the same frame.
	// Enter gives the first answer, OK or Yes.
	if (ImGui::IsKeyPressed(ImGuiKey_Escape)) {
		box.answer = escape;
	} else if (ImGui::IsKeyPressed(ImGuiKey_Enter) || ImGui::IsKeyPressed(ImGuiKey_KeypadEnter)) {
		box.answer = answers[0];
	}
	ImGui::End();
	ImGui::PopStyleVar(2);
}

void s_drawFrame(std::vector<u8> *capture, s32 *outW, s32 *outH)
{
	if (!s_Window) {
		return;
	}
	s32 cw, ch;
	SDL_GetWindowSize(s_Window, &cw, &ch);
	ImGui_ImplOpenGL3_NewFrame();
	ImGui_ImplSDL2_NewFrame();
	ImGui::NewFrame();

	ImGui::SetNextWindowPos(ImVec2(0, 0));
	ImGui::SetNextWindowSize(ImVec2((float)cw, (float)ch));
	// Not coming to the front on focus keeps this full-size window behind a message box when it is
	// clicked.
	ImGuiWindowFlags wf = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings
		| ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse;
	ImGui::Begin("##updater", NULL, wf);
	ImGui::PushFont(s_FontUI);
	// While a box is open the controls take no input, so commands do not pile up behind it.
	ImGui::BeginDisabled(!s_Boxes.empty());
	{
		updwin_rect r;
		s_place(cw, ch, UPD_ID_TITLE, &r);
		ImGui::PushFont(s_FontTitle);
		ImGui::TextUnformatted(updwinGetText(UPD_ID_TITLE));
		ImGui::PopFont();
	}
	s_label(cw, ch, UPD_ID_CURRENT_VER);
	s_checkbox(cw, ch);
	s_button(cw, ch, UPD_ID_CHECK);
	s_label(cw, ch, UPD_ID_LBL_RELEASES);
	s_list(cw, ch);
	s_label(cw, ch, UPD_ID_LBL_NOTES);
	s_notes(cw, ch);
	s_progress(cw, ch);
	s_status(cw, ch);
	s_updateButton(cw, ch);
	s_button(cw, ch, UPD_ID_CLOSE);
	ImGui::EndDisabled();
	ImGui::PopFont();
	ImGui::End();

	// The box is a window of its own, so it is drawn after End and outside the disabled block,
	// where its buttons still work. The font was popped above and has to be pushed again.
	if (!s_Boxes.empty()) {
		ImGui::PushFont(s_FontUI);
		s_drawBox(cw, ch);
		ImGui::PopFont();
	}

	ImGui::Render();
	s32 fbw, fbh;
	// The drawable can have more pixels than the window has units on a high-density display, so
	// the viewport and the capture use this size, not cw and ch.
	SDL_GL_GetDrawableSize(s_Window, &fbw, &fbh);
	glViewport(0, 0, fbw, fbh);
	glClearColor(18 / 255.0f, 20 / 255.0f, 24 / 255.0f, 1.0f);
	glClear(GL_COLOR_BUFFER_BIT);
	ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
	// Read back before the swap, because the back buffer's contents are undefined after it.
	if (capture) {
		capture->assign((size_t)fbw * (size_t)fbh * 4, 0);
		std::vector<u8> rows((size_t)fbw * (size_t)fbh * 4);
		glPixelStorei(GL_PACK_ALIGNMENT, 1);
		glReadPixels(0, 0, fbw, fbh, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
		// GL's first row is the bottom one.
		size_t stride = (size_t)fbw * 4;
		// With 620 rows, output row 0 is taken from row 619 of what GL returned.
		for (s32 y = 0; y < fbh; y++) {
			memcpy(capture->data() + (size_t)y * stride, rows.data() + (size_t)(fbh - 1 - y) * stride, stride);
		}
		*outW = fbw;
		*outH = fbh;
	}
	SDL_GL_SwapWindow(s_Window);
}

// [SECTION] back-end functions

s32 s_create(void)
{
	if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
		updwinSetLastError(SDL_GetError());
		return -1;
	}
	// SDL applies these attributes when the window and context are made, so they must come first.
	// GL 3.0 matches the "#version 130" shaders requested below.
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
	SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
	s_Window = SDL_CreateWindow(UPD_CAPTION, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, UPDWIN_CLIENT_W,
		UPDWIN_CLIENT_H, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
	if (!s_Window) {
		updwinSetLastError(SDL_GetError());
		SDL_Quit();
		return -1;
	}
	// Keeps updwinLayout above its limits: it fails at a width of 24 or less, and ImGui does not
	// accept an invisible button of zero size.
	SDL_SetWindowMinimumSize(s_Window, UPDWIN_CLIENT_W, UPDWIN_CLIENT_H);
	s_Gl = SDL_GL_CreateContext(s_Window);
	if (!s_Gl) {
		// The error is stored before the clean-up, whose own SDL calls could replace it. Each
		// failure path undoes what was already made, so a failed create leaves no window behind.
		updwinSetLastError(SDL_GetError());
		SDL_DestroyWindow(s_Window);
		s_Window = NULL;
		SDL_Quit();
		return -1;
	}
	SDL_GL_MakeCurrent(s_Window, s_Gl);
	// Asks the swap to wait for the display, which paces loops that draw frame after frame.
	SDL_GL_SetSwapInterval(1);
	s_WakeEvent = SDL_RegisterEvents(1);

	IMGUI_CHECKVERSION();
	ImGui::CreateContext();
	ImGuiIO &io = ImGui::GetIO();
	io.IniFilename = NULL; // no layout file beside the user's install
	io.LogFilename = NULL;
	io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
	s_applyStyle();
	s_loadFonts(io);
	ImGui_ImplSDL2_InitForOpenGL(s_Window, s_Gl);
	ImGui_ImplOpenGL3_Init("#version 130");
	s_ImguiReady = true;
	s_Boxes.clear();
	return 0;
}

// Takes things down in the reverse order of s_create: the ImGui renderer frees GL objects and
// needs the context, and the context needs its window. The tests and resets let it run again
// without freeing anything twice.
void s_destroy(void)
{
	if (s_ImguiReady) {
		ImGui_ImplOpenGL3_Shutdown();
		ImGui_ImplSDL2_Shutdown();
		ImGui::DestroyContext();
		s_ImguiReady = false;
	}
	if (s_Gl) {
		SDL_GL_DeleteContext(s_Gl);
		s_Gl = NULL;
	}
	if (s_Window) {
		SDL_DestroyWindow(s_Window);
		s_Window = NULL;
	}
	s_NotesShown.clear();
	s_NotesBuf.clear();
	SDL_Quit();
}

void s_handleEvent(const SDL_Event &e)
{
	ImGui_ImplSDL2_ProcessEvent(&e);
	bool closeAsked = e.type == SDL_QUIT
		|| (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE);
	// A modal box keeps the window from closing under it.
	if (closeAsked && s_Boxes.empty()) {
		updwinRequestClose();
	}
}

void s_pumpEvents(s32 waitMs)
{
	SDL_Event e;
	// Blocks only when no message is queued. A post that lands just after the test still ends the
	// wait, because s_wake leaves an event in SDL's own queue. A negative wait becomes 0, so it
	// cannot turn into an endless one.
	if (!updwinHasMessages() && SDL_WaitEventTimeout(&e, waitMs > 0 ? waitMs : 0)) {
		s_handleEvent(e);
	}
	while (SDL_PollEvent(&e)) {
		s_handleEvent(e);
	}
}

s32 s_messageBox(const char *text, const char *caption, u32 flags)
{
	if (!s_Window) {
		// Without a window nobody could click, so the box goes to standard error and is answered
		// at once.
		return g_UpdwinHeadless.messageBox(text, caption, flags);
	}
	s_Boxes.push_back({ text, caption, flags, 0 });
	// An index and not a reference, because a nested box can make the vector reallocate. It stays
	// valid since a box opened later is erased before control comes back here.
	size_t mine = s_Boxes.size() - 1;
	while (s_Window && s_Boxes[mine].answer == 0) {
		// The short wait keeps the window redrawn about every 30 milliseconds even without input.
		s_pumpEvents(30);
		// Posted messages keep flowing while the box waits; a box they open
		// sits on top of this one and is answered first.
		updwinDispatchPending();
		s_drawFrame(NULL, NULL, NULL);
	}
	s32 answer = s_Boxes[mine].answer;
	s_Boxes.erase(s_Boxes.begin() + (long)mine);
	// The answer is still 0 only when the window was destroyed while the box waited; that counts
	// as Cancel for every kind of box.
	return answer ? answer : UPDWIN_IDCANCEL;
}

// Runs on whichever thread posts, under s_BackendLock, so s_destroy cannot overlap it. The event
// carries nothing: its arrival is enough to end the wait in s_pumpEvents.
void s_wake(void)
{
	if (s_Window && s_WakeEvent != (Uint32)-1) {
		SDL_Event e;
		SDL_zero(e);
		e.type = s_WakeEvent;
		SDL_PushEvent(&e);
	}
}

void s_clientSize(s32 *cw, s32 *ch)
{
	// Without a window the outputs keep the defaults that updwinGetClientSize has filled in.
	if (s_Window) {
		SDL_GetWindowSize(s_Window, cw, ch);
	}
}

} // namespace

// Filled by position, so the order here must follow the fields of updwin_backend.
const updwin_backend g_UpdwinImgui = {
	s_create, s_destroy, s_pumpEvents, s_drawFrame, s_messageBox, s_wake, s_clientSize,
};
