/*
 * Runs repeating timers as QTimer children of the window's widget, with a map from window and id
 * to the live timer. Set replaces a timer under the same key through Kill, and a timer's
 * destruction removes its own map entry.
 */
#include "TimerTable.h"

#include <QPointer>
#include <QTimer>
#include <map>

#include "HandleTable.h"

namespace platform {
namespace {

using TimerKey = std::pair<Window, uintptr_t>;

std::map<TimerKey, QPointer<QTimer>>& Timers()
{
    static std::map<TimerKey, QPointer<QTimer>> timers;
    return timers;
}

void Fire(Window window, uintptr_t id, TimerProcedure procedure)
{
    // The handle is looked up at each timeout, so the procedure is not called for a window the
    // table has already forgotten.
    if (HandleTable::Find(window) != nullptr) {
        procedure(window, id);
    }
}

} // namespace

uintptr_t TimerTable::Set(Window window, uintptr_t id, uint32_t milliseconds, TimerProcedure procedure)
{
    QWidget* widget = HandleTable::Widget(window);
    // An id of 0 is refused because 0 is the failure result.
    if (widget == nullptr || id == 0 || procedure == nullptr) {
        return 0;
    }
    Kill(window, id);
    auto* timer = new QTimer(widget);
    // Capped at the largest int, since 0xFFFFFFFF would otherwise turn into a negative interval.
    timer->setInterval(static_cast<int>(qMin<uint32_t>(milliseconds, 0x7FFFFFFF)));
    QObject::connect(timer, &QTimer::timeout, timer,
                     [window, id, procedure] { Fire(window, id, procedure); });
    QObject::connect(timer, &QObject::destroyed, [window, id, timer] {
        const auto found = Timers().find({window, id});
        // After a replacement the old timer is destroyed later, when the key may already belong to
        // the new one, whose entry must stay. The captured pointer is only compared, never
        // followed.
        if (found != Timers().end() && (found->second.isNull() || found->second.data() == timer)) {
            Timers().erase(found);
        }
    });
    Timers()[{window, id}] = timer;
    timer->start();
    return id;
}

bool TimerTable::Kill(Window window, uintptr_t id)
{
    const auto found = Timers().find({window, id});
    if (found == Timers().end()) {
        return false;
    }
    QTimer* timer = found->second.data();
    Timers().erase(found);
    if (timer == nullptr) {
        return false;
    }
    timer->stop();
    timer->deleteLater(); // it may be the one whose timeout is running now
    return true;
}

} // namespace platform
