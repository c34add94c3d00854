// The application, dialogs and window operations of the window layer.
#include "Window.h"

#include <QEventLoop>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QPointer>
#include <QScreen>
#include <QStyleFactory>
#include <vector>

#include "Application.h"
#include "DisplayProbe.h"
#include "TextConversion.h"
#include "platform/window/DialogBuilder.h"
#include "platform/window/DialogWindow.h"
#include "platform/window/HandleTable.h"
#include "platform/window/ResourceLookup.h"

namespace platform {
namespace {

// The dialog font. DejaVu Sans is wider than the fonts the templates were drawn with; at 8 points
// its dialog units (7 x 13 pixels at 96 dpi) give the 471 x 318 main dialog about 824 x 517 pixels.
constexpr const char* kDialogFontFamily = "DejaVu Sans";
constexpr int kDialogFontPoints = 8;

DialogWindow* DialogOf(Window window)
{
    const WindowEntry* entry = HandleTable::Find(window);
    if (entry == nullptr || entry->role != WindowRole::Dialog) {
        return nullptr;
    }
    return static_cast<DialogWindow*>(entry->widget.data());
}

void Place(DialogWindow& dialog, const DialogTemplate& dialogTemplate, QWidget* owner)
{
    const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    const QRect reference = owner != nullptr ? QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size()) : area;
    if (dialogTemplate.centered) {
        QRect frame(QPoint(0, 0), dialog.size());
        frame.moveCenter(reference.center());
        dialog.move(frame.topLeft());
        return;
    }
    // Templates place their dialogs at 0,0: the owner's corner, or the screen's.
    dialog.move(reference.topLeft());
}

DialogWindow* MakeDialog(Instance instance, int templateId, Window owner, DialogProcedure procedure)
{
    const DialogTemplate* dialogTemplate = FindDialogTemplate(instance, templateId);
    if (dialogTemplate == nullptr || QApplication::instance() == nullptr) {
        return nullptr;
    }
    QWidget* ownerWidget = HandleTable::Widget(owner);
    if (ownerWidget != nullptr) {
        ownerWidget = ownerWidget->window();
    }
    auto* dialog = new DialogWindow(ownerWidget, procedure);
    WindowEntry entry;
    entry.role = WindowRole::Dialog;
    entry.id = templateId;
    entry.parent = ownerWidget != nullptr ? HandleTable::HandleOf(ownerWidget) : nullptr;
    dialog->SetHandle(HandleTable::Add(dialog, entry));
    DialogBuilder::Build(*dialog, *dialogTemplate, instance);
    Place(*dialog, *dialogTemplate, ownerWidget);
    return dialog;
}

// kWmInitDialog, then the window appears with the focus on the first tab stop when the procedure
// answered non-zero. A dialog ended during its set-up never appears.
void StartDialog(DialogWindow* dialog, LParam param)
{
    QPointer<DialogWindow> alive(dialog);
    QWidget* first = dialog->Keyboard().FirstTabStop();
    const Result focusDefault =
        dialog->Send(kWmInitDialog, reinterpret_cast<WParam>(HandleTable::HandleOf(first)), param);
    if (!alive || dialog->Ended()) {
        return;
    }
    dialog->show();
    dialog->activateWindow();
    if (focusDefault != 0) {
        first = dialog->Keyboard().FirstTabStop();
        if (first != nullptr) {
            first->setFocus(Qt::TabFocusReason);
        }
    }
}

void Dispose(QWidget* widget)
{
    HandleTable::RemoveTree(widget);
    widget->hide();
    widget->deleteLater(); // it may be the receiver of the event being handled now
}

} // namespace

bool InitWindowSystem(int argc, char** argv)
{
    if (QApplication::instance() != nullptr) {
        return true;
    }
    if (!DisplayAvailable()) {
        return false;
    }
    // The application keeps a reference to argc for its lifetime.
    static int savedArgc = 0;
    static std::vector<char*> savedArgv;
    static char programName[] = "varnel";
    for (int i = 0; argv != nullptr && i < argc; ++i) {
        savedArgv.push_back(argv[i]);
    }
    if (savedArgv.empty()) {
        savedArgv.push_back(programName);
    }
    savedArgc = static_cast<int>(savedArgv.size());
    savedArgv.push_back(nullptr);
    new Application(savedArgc, savedArgv.data());
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setFont(QFont(QString::fromLatin1(kDialogFontFamily), kDialogFontPoints));
    QApplication::setQuitOnLastWindowClosed(false);
    // Desktops match the window to the installed desktop entry (its name and icon) by this.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.varnel.Varnel"));
    return true;
}

Result DialogBoxParam(Instance instance, int templateId, Window owner, DialogProcedure procedure,
                      LParam param)
{
    DialogWindow* dialog = MakeDialog(instance, templateId, owner, procedure);
    if (dialog == nullptr) {
        return -1;
    }
    QPointer<DialogWindow> alive(dialog);
    dialog->setWindowModality(Qt::ApplicationModal);
    StartDialog(dialog, param);
    if (alive && !dialog->Ended()) {
        QEventLoop loop;
        dialog->SetLoop(&loop);
        QObject::connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!alive) {
        return -1; // destroyed under the loop, by its owner going
    }
    const Result result = dialog->EndResult();
    dialog->SendDestroy();
    HandleTable::RemoveTree(dialog);
    delete dialog;
    return result;
}

Window CreateDialogParam(Instance instance, int templateId, Window owner, DialogProcedure procedure,
                         LParam param)
{
    DialogWindow* dialog = MakeDialog(instance, templateId, owner, procedure);
    if (dialog == nullptr) {
        return nullptr;
    }
    const Window handle = dialog->Handle();
    StartDialog(dialog, param);
    return IsWindow(handle) ? handle : nullptr;
}

bool EndDialog(Window dialog, Result result)
{
    DialogWindow* window = DialogOf(dialog);
    if (window == nullptr) {
        return false;
    }
    window->End(result);
    return true;
}

bool DestroyWindow(Window window)
{
    const WindowEntry* entry = HandleTable::Find(window);
    if (entry == nullptr) {
        return false;
    }
    QWidget* widget = entry->widget.data();
    if (auto* dialog = qobject_cast<DialogWindow*>(widget)) {
        QPointer<DialogWindow> alive(dialog);
        dialog->SendDestroy();
        if (!alive || HandleTable::Find(window) == nullptr) {
            return true;
        }
        dialog->End(dialog->EndResult());
    }
    Dispose(widget);
    return true;
}

Result SendDialogMessage(Window dialog, uint32_t message, WParam wParam, LParam lParam)
{
    DialogWindow* window = DialogOf(dialog);
    return window != nullptr ? window->Send(message, wParam, lParam) : 0;
}

LParam GetUserData(Window dialog)
{
    DialogWindow* window = DialogOf(dialog);
    return window != nullptr ? window->UserData() : 0;
}

void SetUserData(Window dialog, LParam value)
{
    if (DialogWindow* window = DialogOf(dialog)) {
        window->SetUserData(value);
    }
}

Window GetDlgItem(Window dialog, int id)
{
    DialogWindow* window = DialogOf(dialog);
    return window != nullptr ? window->ControlById(id) : nullptr;
}

Window GetParent(Window window)
{
    const WindowEntry* entry = HandleTable::Find(window);
    if (entry == nullptr || HandleTable::Find(entry->parent) == nullptr) {
        return nullptr;
    }
    return entry->parent;
}

bool IsWindow(Window window)
{
    return HandleTable::Find(window) != nullptr;
}

bool EnableWindow(Window window, bool enable)
{
    QWidget* widget = HandleTable::Widget(window);
    if (widget == nullptr) {
        return false;
    }
    // A control disabled while it has the focus (a button while its work runs) would hand the focus
    // on to the next control, where the next key acts on what the user never chose: an arrow then
    // changes a list. The focus waits on the dialog instead and comes back with the control, unless
    // it went elsewhere meanwhile.
    static QPointer<QWidget> waitingForFocus;
    if (!enable && widget->hasFocus()) {
        waitingForFocus = widget;
        widget->clearFocus();
    }
    widget->setEnabled(enable);
    if (enable && waitingForFocus == widget) {
        waitingForFocus = nullptr;
        const QWidget* focus = widget->window()->focusWidget();
        if (focus == nullptr || focus == widget->window()) {
            widget->setFocus(Qt::OtherFocusReason);
        }
    }
    return true;
}

bool IsWindowEnabled(Window window)
{
    QWidget* widget = HandleTable::Widget(window);
    // The window's own state, as on the desktop: a control of a disabled dialog keeps its own.
    return widget != nullptr && !widget->testAttribute(Qt::WA_Disabled);
}

Window SetFocus(Window window)
{
    QWidget* widget = HandleTable::Widget(window);
    if (widget == nullptr) {
        return nullptr;
    }
    const Window previous = HandleTable::HandleOf(QApplication::focusWidget());
    widget->setFocus(Qt::OtherFocusReason);
    return previous;
}

void SetDialogIcon(Window dialog, Instance instance, int imageId)
{
    DialogWindow* window = DialogOf(dialog);
    const QPixmap pixmap = LoadImageResource(instance, imageId);
    if (window != nullptr && !pixmap.isNull()) {
        window->setWindowIcon(QIcon(pixmap));
    }
}

void AppendSystemMenu(Window dialog, int commandId, const char* text)
{
    if (DialogWindow* window = DialogOf(dialog)) {
        window->AppendSystemMenu(commandId, FromBytes(text));
    }
}

} // namespace platform
