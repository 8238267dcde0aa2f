// TTimer over QTimer.
#include "platform/ui/qt/ui_qt.h"

#include "platform/ui/testing.h"

TTimer::TTimer() : impl_(std::make_unique<plat::ui::detail::TimerImpl>())
{
    // Precise: a coarse timer may fire 5 % early or late, aligned to whole seconds,
    // and the cycle's ten seconds are counted from the end of the previous cycle.
    impl_->timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&impl_->timer, &QTimer::timeout,
                     [this] { plat::ui::testing::FireTimer(*this); });
    Restart();
}

TTimer::~TTimer() = default;

void TTimer::Restart()
{
    if (enabled_ && interval_ > 0)
        impl_->timer.start(interval_); // starts the countdown anew
    else
        impl_->timer.stop();
}

namespace plat::ui::testing {

bool TimerCounting(const TTimer& timer)
{
    return timer.Impl().timer.isActive();
}

bool TimerPrecise(const TTimer& timer)
{
    return timer.Impl().timer.timerType() == Qt::PreciseTimer;
}

void Soon(std::function<void()> code)
{
    QTimer::singleShot(0, std::move(code));
}

} // namespace plat::ui::testing
