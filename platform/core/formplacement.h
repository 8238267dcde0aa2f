// What the window placement store needs of a form: its name, position, size and
// window state. The UI's TForm implements it; tests can use a plain fake.
#pragma once

#include "platform/core/types.h"

enum class TWindowState { wsNormal, wsMinimized, wsMaximized };

class IFormPlacement {
public:
    virtual ~IFormPlacement() = default;
    virtual String Name() const = 0;
    virtual int Top() const = 0;
    virtual int Left() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual TWindowState WindowState() const = 0;
    virtual void SetTop(int value) = 0;
    virtual void SetLeft(int value) = 0;
    virtual void SetWidth(int value) = 0;
    virtual void SetHeight(int value) = 0;
    virtual void SetWindowState(TWindowState value) = 0;
};
