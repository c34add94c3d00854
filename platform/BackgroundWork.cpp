#include "BackgroundWork.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "HandleTable.h"

namespace platform {
namespace {

// Keeps every input event from the windows while work runs, turning the user's ways of saying
// "stop" into a cancel and a close of the dialog into a cancel followed by the close.
class BusyInput : public QObject
{
public:
    BusyInput(QAbstractButton* cancel, QEventLoop& loop) : cancel_(cancel), loop_(loop) {}

    bool Cancelled() const { return cancelled_; }
    bool CloseWanted() const { return closeWanted_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            if (watched == cancel_ &&
                cancel_->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
                Cancel();
            return true;
        case QEvent::KeyPress:
            if (IsCancelKey(watched, static_cast<QKeyEvent*>(event)))
                Cancel();
            return true;
        case QEvent::Close:
            if (cancel_ != nullptr && watched == cancel_->window()) {
                closeWanted_ = true;
                Cancel();
                event->ignore();
                return true;
            }
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyRelease:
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
    bool IsCancelKey(QObject* watched, const QKeyEvent* key) const
    {
        if (key->key() == Qt::Key_Escape)
            return true;
        const bool pressesButton =
            key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        return pressesButton && watched == cancel_;
    }

    void Cancel()
    {
        cancelled_ = true;
        loop_.quit();
    }

    QPointer<QAbstractButton> cancel_;
    QEventLoop& loop_;
    bool cancelled_ = false;
    bool closeWanted_ = false;
};

// The cancel button reads "Cancel", then the whole seconds gone by, and its own text again after.
class CancelLabel
{
public:
    explicit CancelLabel(QAbstractButton* button) : button_(button)
    {
        if (button_ != nullptr) {
            original_ = button_->text();
            button_->setText(QStringLiteral("Cancel"));
        }
        clock_.start();
    }
    ~CancelLabel()
    {
        if (button_ != nullptr)
            button_->setText(original_);
    }
    CancelLabel(const CancelLabel&) = delete;
    CancelLabel& operator=(const CancelLabel&) = delete;

    void Tick()
    {
        if (button_ != nullptr)
            button_->setText(QStringLiteral("Cancel (%1 s)").arg(clock_.elapsed() / 1000));
    }

private:
    QPointer<QAbstractButton> button_;
    QString original_;
    QElapsedTimer clock_;
};

// Writes all of bytes to fd; false when the pipe breaks.
bool WriteAll(int fd, std::span<const uint8_t> bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

[[noreturn]] void RunChild(int fd, std::span<uint8_t> result,
                           const std::function<void(std::span<uint8_t>)>& job)
{
    job(result);
    // _exit: the parent's exit handlers and stream buffers are not the child's to run or flush.
    _exit(WriteAll(fd, result) ? 0 : 1);
}

} // namespace

WorkEnd RunInBackground(Window cancelButton, std::span<uint8_t> result,
                        const std::function<void(std::span<uint8_t>)>& job)
{
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return WorkEnd::Failed;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        RunChild(pipeEnds[1], result, job);
    }
    close(pipeEnds[1]);
    const int readEnd = pipeEnds[0];
    if (child < 0) {
        close(readEnd);
        return WorkEnd::Failed;
    }
    fcntl(readEnd, F_SETFL, fcntl(readEnd, F_GETFL) | O_NONBLOCK);

    QEventLoop loop;
    auto* button = qobject_cast<QAbstractButton*>(HandleTable::Widget(cancelButton));
    BusyInput input(button, loop);
    qApp->installEventFilter(&input);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    CancelLabel label(button);
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&label] { label.Tick(); });
    ticks.start(1000);

    size_t received = 0;
    bool ended = false;
    QSocketNotifier notifier(readEnd, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        const ssize_t n = read(readEnd, result.data() + received, result.size() - received);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (n > 0)
            received += static_cast<size_t>(n);
        if (n <= 0 || received == result.size()) {
            ended = true;
            loop.quit();
        }
    });
    if (!result.empty())
        loop.exec();
    else
        ended = true;

    notifier.setEnabled(false);
    qApp->removeEventFilter(&input);
    QApplication::restoreOverrideCursor();
    close(readEnd);
    if (!ended)
        kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (input.CloseWanted() && button != nullptr)
        QMetaObject::invokeMethod(button->window(), &QWidget::close, Qt::QueuedConnection);

    if (input.Cancelled() && !ended)
        return WorkEnd::Cancelled;
    const bool whole = received == result.size() && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return whole ? WorkEnd::Done : WorkEnd::Failed;
}

} // namespace platform
