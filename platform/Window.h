#pragma once

#include <cstdint>
#include <string>

#include "WindowTypes.h"

// The window layer: the window operations the dialogs use, with the effects they rely on.
// Window texts are UTF-8 bytes. Every function accepts a null or stale handle and then fails
// quietly (false, 0 or null).
namespace platform {

// --- Application ---------------------------------------------------------------------------------

// Opens the window system; false (with a message on standard error already written by the caller's
// choice) when no display can be opened. Must precede every other call.
bool InitWindowSystem(int argc, char** argv);

// --- Dialogs -------------------------------------------------------------------------------------

// Builds the dialog from the template, sends kWmInitDialog (WParam: first tab stop, LParam: param),
// gives the focus to the first tab stop when that returns non-zero, runs it modally until
// EndDialog, sends kWmDestroy and returns the EndDialog result; -1 when the template is missing.
Result DialogBoxParam(Instance instance, int templateId, Window owner, DialogProcedure procedure,
                      LParam param);
// The same dialog built and shown without a modal loop (for tests and the screenshot command);
// EndDialog then hides it. DestroyWindow ends it for good.
Window CreateDialogParam(Instance instance, int templateId, Window owner, DialogProcedure procedure,
                         LParam param);
bool EndDialog(Window dialog, Result result);
bool DestroyWindow(Window window);
// Sends a message to a dialog's procedure and returns its answer, as the dialog manager would.
Result SendDialogMessage(Window dialog, uint32_t message, WParam wParam, LParam lParam);

// The dialog's user slot, which binds it to its object.
LParam GetUserData(Window dialog);
void SetUserData(Window dialog, LParam value);

// --- Windows and controls ------------------------------------------------------------------------

Window GetDlgItem(Window dialog, int id);
Window GetParent(Window window);
bool IsWindow(Window window);

bool SetWindowText(Window window, const char* text);
int GetWindowTextLength(Window window);
// Copies at most capacity - 1 bytes and a NUL; returns the bytes copied.
int GetWindowText(Window window, char* buffer, int capacity);
bool SetDlgItemText(Window dialog, int id, const char* text);
// The box's text read as an unsigned (or signed) decimal number; ok says whether it was one.
uint32_t GetDlgItemInt(Window dialog, int id, bool* ok, bool isSigned);

bool EnableWindow(Window window, bool enable);
bool IsWindowEnabled(Window window);
Window SetFocus(Window window); // returns the window that had the focus

// The dialog's icon in the title bar and task switcher.
void SetDialogIcon(Window dialog, Instance instance, int imageId);
// Appends an entry to the system menu (right click on the dialog's background, or Alt+Space);
// choosing it sends kWmSysCommand with the command id. A null text appends a separator.
void AppendSystemMenu(Window dialog, int commandId, const char* text);

// Edit boxes.
void EditLimitText(Window edit, int limit); // limits typing, not texts set by the program
void EditSetSel(Window edit, int start, int end);
void EditReplaceSel(Window edit, const char* text);

// Drop-down lists. Setting the selection from the program sends no notification.
int ComboAddString(Window combo, const char* text); // returns the new item's index
void ComboResetContent(Window combo);
int ComboGetCurSel(Window combo); // -1 when nothing is selected
bool ComboSetCurSel(Window combo, int index);
bool ComboSetItemData(Window combo, int index, LParam data);
LParam ComboGetItemData(Window combo, int index); // -1 for a bad index

// Check boxes and radio buttons. Checking a radio button from the program leaves the others of
// its group as they are, as the desktop does.
void ButtonSetCheck(Window button, int state);
int ButtonGetCheck(Window button);

// Up-down controls.
void UpDownSetBuddy(Window upDown, Window buddy);
void UpDownSetRange(Window upDown, int lower, int upper);

// --- Message boxes and cursor --------------------------------------------------------------------

// Modal message box with kMbIcon* style; returns the answer (kIdAnswerOk).
int MessageBox(Window owner, const char* text, const char* caption, uint32_t style);

enum class Cursor { Arrow, Wait };
Cursor SetCursor(Cursor cursor); // returns the previous one

// --- Timers and hooks ----------------------------------------------------------------------------

// A repeating timer that calls the procedure with the window and id; returns the id, or 0 when
// the window, the id or the procedure is missing.
uintptr_t SetTimer(Window window, uintptr_t id, uint32_t milliseconds, TimerProcedure procedure);
bool KillTimer(Window window, uintptr_t id);

// Application-wide hooks (see HookKind); the most recently set runs first.
Hook SetWindowsHook(HookKind kind, HookProcedure procedure);
bool UnhookWindowsHook(Hook hook);
Result CallNextHook(Hook hook, int code, WParam wParam, LParam lParam);

// --- Tooltip bubble ------------------------------------------------------------------------------

// A bubble window owned by the dialog: balloon (rounded, with a stem) or plain rectangle.
Window CreateTooltip(Window owner, bool balloon);
// Shows the bubble with title, icon (kTti*) and text, its stem at the centre of the control.
void TooltipTrack(Window tooltip, Window control, const char* title, const char* text, int icon);
void TooltipPop(Window tooltip);

// --- Settings and resources ----------------------------------------------------------------------

// The settings file ($XDG_CONFIG_HOME/varnel/varnel.conf, else ~/.config/varnel/varnel.conf),
// read only. False when the value is missing or unreadable.
bool ReadSettingNumber(const char* key, uint32_t* value);
std::string ReadSettingText(const char* key, const char* fallback);

// The compiled-in version table, queried as a version resource: the size of the block (0 when
// the program has none), the block itself, and a value by "\StringFileInfo\<table>\<key>".
uint32_t GetVersionInfoSize(Instance instance);
bool GetVersionInfo(Instance instance, uint32_t size, void* block);
bool VerQueryValue(const void* block, const char* subBlock, const char** value, uint32_t* length);

// --- Screenshots ---------------------------------------------------------------------------------

// Renders a window, with any bubble it owns, to a PNG file.
bool SaveScreenshot(Window window, const char* path);

} // namespace platform
