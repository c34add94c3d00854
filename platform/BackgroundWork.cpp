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

#include <cerrno>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/window/HandleTable.h"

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

using Job = std::function<void(std::span<uint8_t>)>;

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

// The job's process, which writes the result into a pipe and ends; the window side reads it.
class ChildRun
{
public:
    ChildRun(std::span<uint8_t> result, const Job& job) : result_(result)
    {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            return;
        child_ = fork();
        if (child_ == 0) {
            close(ends[0]);
            job(result_);
            // _exit: the parent's exit handlers and stream buffers are not the child's to run or flush.
            _exit(WriteAll(ends[1], result_) ? 0 : 1);
        }
        close(ends[1]);
        readEnd_ = ends[0];
        fcntl(readEnd_, F_SETFL, fcntl(readEnd_, F_GETFL) | O_NONBLOCK);
    }
    ~ChildRun()
    {
        if (readEnd_ >= 0)
            close(readEnd_);
    }
    ChildRun(const ChildRun&) = delete;
    ChildRun& operator=(const ChildRun&) = delete;

    bool Started() const { return child_ > 0; }
    int ReadEnd() const { return readEnd_; }

    // Takes what the pipe holds; true once the result is whole or the pipe closed before it was.
    bool ReadMore()
    {
        const ssize_t n = read(readEnd_, result_.data() + received_, result_.size() - received_);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return false;
        if (n > 0)
            received_ += static_cast<size_t>(n);
        ended_ = n <= 0 || received_ == result_.size();
        return ended_;
    }

    // Stops the child unless it has ended, and waits for it; true when its whole result came and
    // it exited by itself without a fault.
    bool Finish()
    {
        if (child_ <= 0)
            return false;
        if (!ended_)
            kill(child_, SIGKILL);
        int status = 0;
        while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
        }
        child_ = -1;
        return ended_ && received_ == result_.size() && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    std::span<uint8_t> result_;
    pid_t child_ = -1;
    int readEnd_ = -1;
    size_t received_ = 0;
    bool ended_ = false;
};

} // namespace

WorkEnd RunInBackground(Window cancelButton, std::span<uint8_t> result, const Job& job)
{
    ChildRun child(result, job);
    if (!child.Started())
        return WorkEnd::Failed;

    QEventLoop loop;
    auto* button = qobject_cast<QAbstractButton*>(HandleTable::Widget(cancelButton));
    BusyInput input(button, loop);
    qApp->installEventFilter(&input);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    CancelLabel label(button);
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&label] { label.Tick(); });
    ticks.start(1000);
    QSocketNotifier notifier(child.ReadEnd(), QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        if (child.ReadMore())
            loop.quit();
    });
    loop.exec();

    notifier.setEnabled(false);
    qApp->removeEventFilter(&input);
    QApplication::restoreOverrideCursor();
    const bool done = child.Finish();
    if (input.CloseWanted() && button != nullptr)
        QMetaObject::invokeMethod(button->window(), &QWidget::close, Qt::QueuedConnection);
    if (done)
        return WorkEnd::Done;
    return input.Cancelled() ? WorkEnd::Cancelled : WorkEnd::Failed;
}

} // namespace platform
