#include "BackgroundWork.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/TextConversion.h"
#include "platform/window/BusyGate.h"
#include "platform/window/DialogWindow.h"
#include "platform/window/HandleTable.h"

extern char** environ;

namespace platform {
namespace {

// Keeps every input event from the dialog's controls while work runs. What it lets through stops
// the work: the cancel button's own clicks and keys, which the button turns into a click that the
// gate (BusyGate) takes as a cancel; Escape; Alt+F4; and the system menu, opened by Alt+Space or
// a right click on the dialog, whose Close the gate takes as cancel-then-close.
class BusyInput : public QObject
{
public:
    BusyInput(QAbstractButton* cancel, BusyGate::Stop stop) : cancel_(cancel), stop_(std::move(stop))
    {
        started_.start();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Events for a top-level window are handed on to its widgets, and judged there.
        if (!watched->isWidgetType()) {
            return false;
        }
        auto* widget = static_cast<QWidget*>(watched);
        if (InSystemMenu(widget)) {
            return false;
        }
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return !TakesPress(widget, static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            return widget != cancel_;
        case QEvent::KeyPress:
            return !TakesKey(widget, static_cast<QKeyEvent*>(event));
        case QEvent::KeyRelease:
            return !(widget == cancel_ && PressesButton(static_cast<QKeyEvent*>(event)));
        case QEvent::Wheel:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::Drop:
        case QEvent::DragEnter:
        case QEvent::DragMove:
            return true;
        default:
            return false;
        }
    }

private:
    static bool InSystemMenu(const QWidget* widget)
    {
        const QWidget* top = widget->window();
        return top != nullptr && qobject_cast<const QMenu*>(top) != nullptr &&
               top->objectName() == QLatin1String("varnelSystemMenu");
    }

    static bool PressesButton(const QKeyEvent* key)
    {
        return key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    }

    bool TakesPress(QWidget* widget, const QMouseEvent* mouse) const
    {
        // The second click of a double click on the button that started the work is not a cancel.
        if (widget == cancel_) {
            return started_.elapsed() >= QApplication::doubleClickInterval();
        }
        // A right click on the dialog's own background opens the system menu.
        return mouse->button() == Qt::RightButton && qobject_cast<DialogWindow*>(widget) != nullptr;
    }

    bool TakesKey(QWidget* widget, const QKeyEvent* key)
    {
        const bool alt = (key->modifiers() & Qt::AltModifier) != 0;
        if (key->key() == Qt::Key_Escape) {
            stop_(false);
        } else if (alt && key->key() == Qt::Key_F4) {
            stop_(true);
        } else if (alt && key->key() == Qt::Key_Space) {
            if (auto* dialog = qobject_cast<DialogWindow*>(widget->window())) {
                dialog->OpenSystemMenu(dialog->mapToGlobal(QPoint(0, 0)));
            }
        } else {
            return widget == cancel_ && PressesButton(key);
        }
        return false;
    }

    QPointer<QAbstractButton> cancel_;
    BusyGate::Stop stop_;
    QElapsedTimer started_;
};

// The cancel button reads "Cancel", then the whole seconds gone by, and its own text again after;
// its accessible name follows, so a screen reader says what the button now does.
class CancelLabel
{
public:
    explicit CancelLabel(QAbstractButton* button) : button_(button)
    {
        if (button_ != nullptr) {
            original_ = button_->text();
            originalName_ = button_->accessibleName();
            Show(QStringLiteral("Cancel"));
        }
        clock_.start();
    }
    ~CancelLabel()
    {
        if (button_ != nullptr) {
            button_->setText(original_);
            button_->setAccessibleName(originalName_);
        }
    }
    CancelLabel(const CancelLabel&) = delete;
    CancelLabel& operator=(const CancelLabel&) = delete;

    void Tick() { Show(QStringLiteral("Cancel (%1 s)").arg(clock_.elapsed() / 1000)); }

private:
    void Show(const QString& text)
    {
        if (button_ != nullptr) {
            button_->setText(text);
            button_->setAccessibleName(SpokenName(text));
        }
    }

    QPointer<QAbstractButton> button_;
    QString original_;
    QString originalName_;
    QElapsedTimer clock_;
};

// The program's process, joined to the window by one socket that is its standard input and
// output: the request goes in, the answer comes back. A socket rather than two pipes, so that
// writing to a program that has died fails with an error instead of a SIGPIPE for the window.
class ChildProcess
{
public:
    ChildProcess(const char* const* argv, std::span<uint8_t> result) : result_(result)
    {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
            return;
        }
        socket_ = ends[0];
        Spawn(argv, ends[1]);
        close(ends[1]);
    }
    ~ChildProcess()
    {
        Stop();
        if (socket_ >= 0) {
            close(socket_);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return child_ > 0; }
    int Socket() const { return socket_; }

    // Hands the whole input over and says that no more comes; false when the program is gone.
    bool Send(std::span<const uint8_t> input)
    {
        size_t done = 0;
        while (done < input.size()) {
            const ssize_t n = send(socket_, input.data() + done, input.size() - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return false;
            }
            done += static_cast<size_t>(n);
        }
        fcntl(socket_, F_SETFL, fcntl(socket_, F_GETFL) | O_NONBLOCK);
        return shutdown(socket_, SHUT_WR) == 0;
    }

    // Takes what the socket holds; true once the result is whole or no more can come.
    bool ReadMore()
    {
        const ssize_t n = read(socket_, result_.data() + received_, result_.size() - received_);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            return false;
        }
        if (n > 0) {
            received_ += static_cast<size_t>(n);
        }
        return n <= 0 || Whole();
    }

    bool Whole() const { return received_ == result_.size(); }

    // Ends the program however far it got and reaps it. Killing one that has just ended by itself
    // does no harm, and no path waits on a program that still works.
    void Stop()
    {
        if (child_ <= 0) {
            return;
        }
        kill(child_, SIGKILL);
        while (waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
        }
        child_ = -1;
    }

private:
    void Spawn(const char* const* argv, int childEnd)
    {
        posix_spawn_file_actions_t files;
        posix_spawnattr_t attributes;
        posix_spawn_file_actions_init(&files);
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_adddup2(&files, childEnd, STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&files, childEnd, STDOUT_FILENO);
        // Nothing of the window's but the three standard descriptors: the X connection, the
        // accessibility bus and any file the toolkit opened stay with it.
        posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1);
        // The program starts with every signal at its default and none blocked, whatever the
        // toolkit's threads set.
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        pid_t child = -1;
        if (posix_spawn(&child, argv[0], &files, &attributes, const_cast<char* const*>(argv), environ) == 0) {
            child_ = child;
        }
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&files);
    }

    std::span<uint8_t> result_;
    pid_t child_ = -1;
    int socket_ = -1;
    size_t received_ = 0;
};

} // namespace

WorkEnd RunProgram(Window cancelButton, const char* const* argv, std::span<const uint8_t> input,
                   std::span<uint8_t> result)
{
    ChildProcess child(argv, result);
    if (!child.Started()) {
        return WorkEnd::NotStarted;
    }
    if (!child.Send(input)) {
        return WorkEnd::Died;
    }

    QEventLoop loop;
    bool cancelled = false;
    bool closeWanted = false;
    auto* button = qobject_cast<QAbstractButton*>(HandleTable::Widget(cancelButton));
    const BusyGate::Stop stop = [&](bool close) {
        cancelled = true;
        closeWanted = closeWanted || close;
        loop.quit();
    };
    BusyGate::Hold(button, stop);
    BusyInput busyInput(button, stop);
    qApp->installEventFilter(&busyInput);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    bool ended = false;
    {
        CancelLabel label(button);
        QTimer ticks;
        QObject::connect(&ticks, &QTimer::timeout, [&label] { label.Tick(); });
        ticks.start(1000);
        QSocketNotifier notifier(child.Socket(), QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
            if (child.ReadMore()) {
                ended = true;
                loop.quit();
            }
        });
        loop.exec();
        notifier.setEnabled(false);
        // What the user did while the work ran and is still on its way is dropped here too,
        // before the gate opens: nothing done while busy runs afterwards.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
    }
    child.Stop();
    qApp->removeEventFilter(&busyInput);
    BusyGate::Release();
    QApplication::restoreOverrideCursor();
    if (closeWanted && button != nullptr) {
        QMetaObject::invokeMethod(button->window(), &QWidget::close, Qt::QueuedConnection);
    }
    if (ended && child.Whole() && !cancelled) {
        return WorkEnd::Done;
    }
    return cancelled ? WorkEnd::Cancelled : WorkEnd::Died;
}

} // namespace platform
