// The screens' available areas under Qt, the primary one first.
#include "platform/ui/screens.h"

#include <QGuiApplication>
#include <QScreen>

namespace plat::ui {

std::vector<TScreenRect> MonitorWorkAreas()
{
    std::vector<TScreenRect> areas;
    const QScreen* primary = QGuiApplication::primaryScreen();
    auto add = [&](const QScreen* screen) {
        const QRect r = screen->availableGeometry();
        areas.push_back({r.x(), r.y(), r.x() + r.width(), r.y() + r.height()});
    };
    if (primary) add(primary);
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != primary) add(screen);
    return areas;
}

} // namespace plat::ui
